/*
 * Edits mono samples in place; callers fit the length before normalising, so loudness is measured
 * on the samples that are kept.
 */
#include "app/assets/ClipShaping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app::assets {

void trimLeadingSilence(std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  const float floor = peak * 0.001f;
  // An all-zero clip has a floor of 0 that nothing exceeds, so it is erased whole and fitLength
  // pads it back.
  auto first = std::find_if(samples.begin(), samples.end(), [floor](float s) { return std::abs(s) > floor; });
  samples.erase(samples.begin(), first);
}

void fitLength(std::vector<float>& samples, int sampleRate, double seconds, double fadeSeconds) {
  const auto frames = static_cast<size_t>(std::lround(seconds * sampleRate));
  samples.resize(frames, 0.0f);
  const auto fade = std::min(frames, static_cast<size_t>(std::lround(fadeSeconds * sampleRate)));
  for (size_t i = 0; i < fade; ++i) {
    // Counts back from the last frame: over a fade of 4 the closing gains are 1, 0.85, 0.5 and
    // 0.15.
    const double x = static_cast<double>(i + 1) / static_cast<double>(fade);
    samples[frames - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
  }
}

void normaliseLoudness(std::vector<float>& samples, int sampleRate, double windowSeconds, double rms) {
  const size_t n = std::min(samples.size(), static_cast<size_t>(std::lround(windowSeconds * sampleRate)));
  double sum = 0;
  float peak = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  for (float s : samples) peak = std::max(peak, std::abs(s));
  if (n == 0 || sum <= 0 || peak <= 0) return;
  double gain = rms / std::sqrt(sum / static_cast<double>(n));
  // Raising an RMS of 0.05 to 0.12 asks for 2.4, but a peak of 0.5 allows 1.96, so this clip stays
  // quieter.
  gain = std::min(gain, 0.98 / peak);
  for (float& s : samples) s = static_cast<float>(s * gain);
}

}  // namespace app::assets
