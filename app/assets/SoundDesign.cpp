/*
 * Turns the asset catalog into a list of jobs, each rendering one named clip when it is called.
 * Scores written here as notes go through the soundfont renderer, while a figure without notes for
 * a clip gets synthesized animal calls instead. Both paths end in the same shaping steps, which
 * give the exact length and the loudness of the clip's family. Nothing is rendered while the list
 * is built, so each job carries its own copies of what it needs and can run later on another
 * thread.
 */
#include "app/assets/SoundDesign.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "app/AssetCatalog.h"
#include "app/assets/AnimalVoices.h"
#include "app/assets/ClipShaping.h"
#include "app/assets/SoundFontRenderer.h"

namespace app::assets {

namespace {

// General MIDI programs and drums used here.
constexpr int kCelesta = 8, kGlockenspiel = 9, kMarimba = 12, kTubularBells = 14, kCello = 42, kPizzicato = 45,
              kHarp = 46, kTimpani = 47, kBassoon = 70, kFlute = 73, kVibraphone = 11;
// A bank, not a program: drum notes are written {kKit, 0, drum, ...}, melodic ones {0, program,
// key, ...}, and the renderer sends this bank to the percussion channel.
constexpr int kKit = 128;
constexpr int kKick = 36, kSnare = 38, kClosedHat = 42, kLowFloorTom = 41, kMidTom = 47, kHighWood = 76, kLowWood = 77,
              kClaves = 75;

// Every family of clips is brought to one loudness, so no sound jumps out from its neighbours.
constexpr double kNoteRms = 0.12;
// Shared by all three clips of a figure, whether played by instruments or synthesized.
constexpr double kVoiceRms = 0.11;
constexpr double kUiRms = 0.08;

// Rounds to the nearest semitone, so a pitch between two keys is not kept: 440 Hz gives 69, and
// 261.63 Hz, nine semitones lower, gives 60.
int keyOf(double hz) { return static_cast<int>(std::lround(69 + 12 * std::log2(hz / 440.0))); }

std::vector<float> instrument(const SoundFontRenderer& synth, const std::string& name, const std::vector<Note>& notes,
                              double seconds, double rms, double fade) {
  // Rendered a little longer than the clip, so its leading silence can go and the tail still fits.
  auto samples = synth.render(notes, seconds + 0.25);
  // Thrown rather than returned, because a job's only result is its samples; whoever runs the job
  // has to catch it.
  if (!samples) throw std::runtime_error("the soundfont could not be loaded for " + name);
  // The order matters: trimming changes the length, so the fit comes after it, and the loudness is
  // measured last, on the faded clip. Up to 0.25 s of silence can go before the fit has to pad the
  // end.
  trimLeadingSilence(*samples);
  fitLength(*samples, kSoundRate, seconds, fade);
  normaliseLoudness(*samples, kSoundRate, std::min(seconds, 0.3), rms);
  return std::move(*samples);
}

// A note shape's form on the marimba: the short form damped early, the long one a roll, as a
// marimba player holds a note.
std::vector<Note> shapeNotes(const NoteShape& shape, const ShapeForm& form) {
  const int key = keyOf(shape.hz * form.pitch);
  if (form.suffix == "_l") {
    std::vector<Note> roll;
    // Strokes fall every 0.11 s and stop 0.3 s before the end, so the last one can ring. A form of
    // 1 s gets seven, from 0 to 0.66 s, the first accented at 100 and the rest at 78. A form of
    // 0.3 s or less would get none, and so a silent clip.
    for (double t = 0; t < form.seconds - 0.3; t += 0.11) roll.push_back({0, kMarimba, key, t == 0 ? 100 : 78, t, 0.1});
    return roll;
  }
  // One stroke, its key released at 80% of the form: after 0.4 s in a form of 0.5 s.
  return {{0, kMarimba, key, 100, 0, form.seconds * 0.8}};
}

// The three scores of a figure. An empty `sample` means an animal voice just as an empty `normal`
// does; `orchestral` has notes for every figure.
struct FigureSound {
  std::vector<Note> normal;  // empty: an animal voice
  std::vector<Note> orchestral;
  std::vector<Note> sample;
};

FigureSound figureNotes(std::string_view figure) {
  if (figure == "Drum")
    return {{{kKit, 0, kKick, 112, 0, 0.3}, {kKit, 0, kLowFloorTom, 100, 0, 0.3}},
            {{0, kTimpani, 43, 96, 0, 0.15}, {0, kTimpani, 43, 90, 0.2, 0.15}, {0, kTimpani, 48, 110, 0.45, 0.9}},
            {{kKit, 0, kKick, 110, 0, 0.1},
             {kKit, 0, kClosedHat, 80, 0.15, 0.1},
             {kKit, 0, kSnare, 100, 0.3, 0.1},
             {kKit, 0, kClosedHat, 80, 0.45, 0.1},
             {kKit, 0, kKick, 110, 0.6, 0.1},
             {kKit, 0, kMidTom, 100, 0.75, 0.1},
             {kKit, 0, kLowFloorTom, 104, 0.9, 0.2}}};
  if (figure == "Bell")
    return {{{0, kTubularBells, 79, 110, 0, 1.0}},
            {{0, kCelesta, 84, 100, 0, 0.4},
             {0, kCelesta, 88, 100, 0.3, 0.4},
             {0, kCelesta, 91, 100, 0.6, 0.4},
             {0, kCelesta, 96, 110, 0.9, 0.9}},
            {{0, kGlockenspiel, 79, 100, 0, 0.3},
             {0, kGlockenspiel, 76, 100, 0.3, 0.3},
             {0, kGlockenspiel, 72, 110, 0.6, 0.4}}};
  if (figure == "Frog")
    return {{},
            {{0, kBassoon, 43, 104, 0, 0.22}, {0, kBassoon, 50, 104, 0.35, 0.22}, {0, kBassoon, 43, 110, 0.7, 0.5}},
            {}};
  if (figure == "Bird")
    return {{},
            {{0, kFlute, 84, 96, 0, 0.14},
             {0, kFlute, 86, 96, 0.15, 0.14},
             {0, kFlute, 84, 96, 0.3, 0.14},
             {0, kFlute, 86, 96, 0.45, 0.14},
             {0, kFlute, 91, 104, 0.65, 0.9}},
            {}};
  if (figure == "Cat")
    return {{},
            {{0, kPizzicato, 64, 104, 0, 0.3},
             {0, kPizzicato, 67, 104, 0.3, 0.3},
             {0, kPizzicato, 71, 104, 0.6, 0.3},
             {0, kPizzicato, 76, 112, 0.9, 0.5}},
            {}};
  // Reached by any figure not named above, so a new figure in the catalog gets this cello score,
  // and animalVoice must know its "normal" and "sample" calls.
  return {{}, {{0, kCello, 36, 100, 0, 0.9}, {0, kCello, 43, 104, 0.95, 1.1}}, {}};
}

std::vector<float> animal(std::string_view figure, std::string_view kind, double seconds) {
  // The optional is dereferenced unchecked: animalVoice must have calls for each figure and kind
  // whose notes are empty in figureNotes.
  auto samples = synthesize(*animalVoice(figure, kind), kSoundRate, seconds);
  // No trimming here, unlike in instrument, so the calls keep their designed start times within
  // the clip.
  fitLength(samples, kSoundRate, seconds, 0.03);
  // The window is the whole clip, so pauses between calls count towards the RMS.
  normaliseLoudness(samples, kSoundRate, seconds, kVoiceRms);
  return samples;
}

// The platform's panels, alerts and splash, and the controls' clicks.
std::map<std::string, std::pair<std::vector<Note>, double>> uiNotes() {
  // Clip name to its notes and its length in seconds. The length must leave room for the last
  // note: SplashWipe's is struck at 0.24 s and released at 0.54 s of 0.6 s.
  return {
      {"PanelShow", {{{0, kGlockenspiel, 84, 90, 0, 0.08}, {0, kGlockenspiel, 91, 90, 0.08, 0.1}}, 0.3}},
      {"PanelHide", {{{0, kGlockenspiel, 91, 90, 0, 0.08}, {0, kGlockenspiel, 84, 90, 0.08, 0.1}}, 0.3}},
      {"AlertProgress", {{{0, kMarimba, 72, 80, 0, 0.1}, {0, kMarimba, 74, 80, 0.12, 0.1}}, 0.3}},
      {"AlertSuccess",
       {{{0, kCelesta, 84, 96, 0, 0.1}, {0, kCelesta, 88, 96, 0.1, 0.1}, {0, kCelesta, 91, 100, 0.2, 0.2}}, 0.45}},
      {"AlertError", {{{0, kBassoon, 50, 96, 0, 0.15}, {0, kBassoon, 46, 96, 0.18, 0.2}}, 0.45}},
      {"AlertNone", {{{kKit, 0, kLowWood, 80, 0, 0.05}}, 0.1}},
      {"KeyClick", {{{kKit, 0, kClaves, 70, 0, 0.03}}, 0.05}},
      {"ButtonClick", {{{kKit, 0, kHighWood, 100, 0, 0.05}}, 0.1}},
      {"SplashWipe",
       {{{0, kHarp, 60, 90, 0, 0.3},
         {0, kHarp, 64, 90, 0.06, 0.3},
         {0, kHarp, 67, 90, 0.12, 0.3},
         {0, kHarp, 72, 90, 0.18, 0.3},
         {0, kHarp, 76, 90, 0.24, 0.3}},
        0.6}},
      {"SplashTitle",
       {{{0, kVibraphone, 72, 96, 0, 0.6}, {0, kVibraphone, 76, 90, 0, 0.6}, {0, kVibraphone, 79, 90, 0, 0.6}}, 0.8}},
  };
}

}  // namespace

std::vector<ClipJob> soundJobs(const std::filesystem::path& soundFont) {
  // Holds just the path and the rate, so every job can copy it; each render makes its own
  // synthesizer.
  const SoundFontRenderer synth(soundFont, kSoundRate);
  std::vector<ClipJob> jobs;
  for (const auto& f : kFigures) {
    const std::string name(f.name);
    const FigureSound notes = figureNotes(f.name);
    // Chooses between instrument and animal voice for one kind of clip. This lambda captures by
    // reference because it is called only within this loop pass, but the jobs it returns outlive
    // the pass and so capture by value. `kind` is copied as a view, so it must point at a literal.
    const auto voiced = [&](std::string_view kind, const std::vector<Note>& n, double seconds) {
      if (n.empty()) return ClipJob{figureSound(f.name, kind), [=] { return animal(name, kind, seconds); }};
      return ClipJob{figureSound(f.name, kind),
                     [=] { return instrument(synth, figureSound(name, kind), n, seconds, kVoiceRms, 0.25); }};
    };
    jobs.push_back(voiced("normal", notes.normal, f.normalSeconds));
    jobs.push_back(ClipJob{figureSound(f.name, "orchestral"), [=, n = notes.orchestral] {
                             return instrument(synth, figureSound(name, "orchestral"), n, f.orchestralSeconds,
                                               kVoiceRms, 0.3);
                           }});
    jobs.push_back(voiced("sample", notes.sample, f.sampleSeconds));
  }
  for (const auto& s : kShapes)
    for (const auto& form : kForms) {
      // The same name, shape then suffix, that the atlas gives the picture of this form.
      const std::string name = std::string(s.name) + std::string(form.suffix);
      jobs.push_back(
          {name, [=] { return instrument(synth, name, shapeNotes(s, form), form.seconds, kNoteRms, 0.08); }});
    }
  for (const auto& ui : uiNotes()) {
    // The map is a temporary that dies with the loop, so the notes and the length are copied into
    // the job.
    jobs.push_back({ui.first, [=, name = ui.first, n = ui.second.first, s = ui.second.second] {
                      return instrument(synth, name, n, s, kUiRms, 0.04);
                    }});
  }
  return jobs;
}

}  // namespace app::assets
