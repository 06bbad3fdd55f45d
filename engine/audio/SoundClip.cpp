/*
 * Builds immutable clips from given samples or from a function of time. The factories refuse bad
 * arguments with an error and null, while the constructor quietly repairs them, so both paths end
 * with a whole number of frames. A sine goes through the same generator and therefore the same
 * checks.
 */
#include "engine/audio/SoundClip.h"

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace engine {

// The frame count is taken before the vector is moved from, which relies on frames_ being declared
// ahead of data_.
SoundClip::SoundClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved)
    : name_(std::move(name)),
      channels_(channels > 0 ? channels : 1),
      sampleRate_(sampleRate > 0 ? sampleRate : 1),
      frames_(static_cast<int>(interleaved.size() / static_cast<size_t>(channels_))),
      data_(std::move(interleaved)) {
  // Drops a trailing partial frame: 7 stereo samples leave 3 frames and 6 values.
  data_.resize(static_cast<size_t>(frames_) * channels_);
}

SoundClipPtr SoundClip::fromSamples(std::string name, int channels, int sampleRate, std::vector<float> interleaved) {
  if (channels < 1 || sampleRate < 1 || interleaved.size() % static_cast<size_t>(channels) != 0) {
    Log::error("Sound clip \"" + name + "\": " + std::to_string(interleaved.size()) +
               " samples are not whole frames of " + std::to_string(channels) + " channels at " +
               std::to_string(sampleRate) + " Hz");
    return nullptr;
  }
  return std::make_shared<const SoundClip>(std::move(name), channels, sampleRate, std::move(interleaved));
}

SoundClipPtr SoundClip::generate(std::string name, int channels, int sampleRate, double seconds,
                                 const std::function<float(double t, int channel)>& fn) {
  // The negated comparison also refuses NaN, which a plain test for below zero would let through.
  if (channels < 1 || sampleRate < 1 || !(seconds >= 0)) {
    Log::error("Sound clip \"" + name + "\": cannot generate " + std::to_string(seconds) + " s of " +
               std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz");
    return nullptr;
  }
  auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  std::vector<float> data(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
    // Time comes from the frame index, so no rounding error builds up; at 44100 Hz frame 22050 is
    // 0.5 s.
    double t = static_cast<double>(f) / sampleRate;
    for (int c = 0; c < channels; ++c) data[f * channels + c] = fn(t, c);
  }
  return std::make_shared<const SoundClip>(std::move(name), channels, sampleRate, std::move(data));
}

SoundClipPtr SoundClip::sine(std::string name, double frequency, double amplitude, double seconds, int sampleRate,
                             int channels) {
  return generate(std::move(name), channels, sampleRate, seconds, [=](double t, int) {
    return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * t));
  });
}

}  // namespace engine
