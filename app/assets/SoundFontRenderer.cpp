#include "app/assets/SoundFontRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace app::assets {

namespace {

// FluidSynth shares one cache of loaded samples between all synthesizers of the process, and its
// loading and unloading are not safe from several threads: everything but the rendering itself
// holds this lock.
std::mutex& sampleCacheLock() {
  static std::mutex m;
  return m;
}

struct SynthDeleter {
  void operator()(fluid_synth_t* s) const {
    std::lock_guard lock(sampleCacheLock());
    delete_fluid_synth(s);
  }
};
struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

}  // namespace

SoundFontRenderer::SoundFontRenderer(std::filesystem::path soundFont, int sampleRate)
    : soundFont_(std::move(soundFont)), sampleRate_(sampleRate) {}

std::optional<std::vector<float>> SoundFontRenderer::render(const std::vector<Note>& notes, double seconds) const {
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate_);
  fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
  fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
  // Loads only the samples the notes use: the whole General MIDI set would take most of the time.
  fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.35);
  fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.25);
  // A fresh synthesizer per clip: a reused one leaks the previous clip's last frames into the next.
  std::unique_lock lock(sampleCacheLock());
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth) return std::nullopt;
  const int font = fluid_synth_sfload(synth.get(), soundFont_.c_str(), 1);
  lock.unlock();
  if (font == FLUID_FAILED) return std::nullopt;

  struct Event {
    long frame;
    bool on;
    const Note* note;
  };
  std::vector<Event> events;
  for (const auto& n : notes) {
    events.push_back({std::lround(n.start * sampleRate_), true, &n});
    events.push_back({std::lround((n.start + n.duration) * sampleRate_), false, &n});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });

  const long total = std::lround(seconds * sampleRate_);
  std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
  long at = 0;
  auto renderTo = [&](long frame) {
    frame = std::min(frame, total);
    if (frame > at) {
      lock.unlock();
      fluid_synth_write_float(synth.get(), static_cast<int>(frame - at), left.data(), static_cast<int>(at), 1,
                              right.data(), static_cast<int>(at), 1);
      lock.lock();
    }
    at = std::max(at, frame);
  };
  lock.lock();
  for (const auto& e : events) {
    renderTo(e.frame);
    const int channel = e.note->bank == 128 ? 9 : 0;
    if (e.on) {
      fluid_synth_program_select(synth.get(), channel, font, e.note->bank, e.note->program);
      fluid_synth_noteon(synth.get(), channel, e.note->key, e.note->velocity);
    } else {
      fluid_synth_noteoff(synth.get(), channel, e.note->key);
    }
  }
  renderTo(total);
  lock.unlock();
  std::vector<float> mono(static_cast<size_t>(total));
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
  return mono;
}

}  // namespace app::assets
