#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The figures no instrument of the soundfont can voice: calls of a band-limited buzz through
// gliding formant filters, each with its own pitch contour, so a meow rises and falls like one.
namespace app::assets {

// A point of a contour over one call: `at` runs from 0 to 1 across the call.
struct ContourPoint {
  double at;
  double value;
};

struct AnimalCall {
  double start;    // seconds into the clip
  double seconds;  // length of the call
  double baseHz;
  std::vector<ContourPoint> pitch;  // semitones above baseHz
  // Formant centres in Hz, each gliding along its contour; their bandwidths follow `q`.
  std::vector<std::vector<ContourPoint>> formants;
  double q;
  double brightness;    // harmonic k has amplitude 1 / k^brightness
  double pulseHz;       // amplitude pulses per second (a croak's rattle), 0 for a smooth call
  double vibratoCents;  // depth of a 5.5 Hz vibrato
  double breath;        // share of noise
};

// The calls of a figure's clip ("normal" or "sample"); none for a figure with an instrument voice.
std::optional<std::vector<AnimalCall>> animalVoice(std::string_view figure, std::string_view kind);
// The pitch the calls were designed to have at a time of the clip; none between calls.
std::optional<double> designedPitch(const std::vector<AnimalCall>& calls, double t);
// The calls rendered at the sample rate for the given length.
std::vector<float> synthesize(const std::vector<AnimalCall>& calls, int sampleRate, double seconds);

}  // namespace app::assets
