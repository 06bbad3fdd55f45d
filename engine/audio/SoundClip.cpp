#include "engine/audio/SoundClip.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace engine {

SoundClip::SoundClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved)
    : name_(std::move(name)),
      channels_(channels > 0 ? channels : 1),
      sampleRate_(sampleRate > 0 ? sampleRate : 1),
      frames_(static_cast<int>(interleaved.size() / static_cast<size_t>(channels_))),
      data_(std::move(interleaved)) {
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
  if (channels < 1 || sampleRate < 1 || !(seconds >= 0)) {
    Log::error("Sound clip \"" + name + "\": cannot generate " + std::to_string(seconds) + " s of " +
               std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz");
    return nullptr;
  }
  auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  std::vector<float> data(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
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

SoundClipPtr SoundClip::loadFile(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) {
    Log::error("Sound clip \"" + file.string() + "\" could not be read: " + sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    sf_close(sf);
    Log::error("Sound clip \"" + file.string() + "\" has no usable format");
    return nullptr;
  }
  std::vector<float> data(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t read = sf_readf_float(sf, data.data(), info.frames);
  sf_close(sf);
  if (read < 0) read = 0;
  data.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
  return std::make_shared<const SoundClip>(file.stem().string(), info.channels, info.samplerate, std::move(data));
}

bool SoundClip::saveWav(const std::filesystem::path& file) const {
  SF_INFO info{};
  info.channels = channels_;
  info.samplerate = sampleRate_;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sf) {
    Log::error("Sound clip \"" + name_ + "\" could not be written to \"" + file.string() +
               "\": " + sf_strerror(nullptr));
    return false;
  }
  // Samples beyond full scale are clipped rather than wrapped around.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_count_t written = sf_writef_float(sf, data_.data(), frames_);
  int closed = sf_close(sf);
  if (written != frames_ || closed != 0) {
    Log::error("Sound clip \"" + name_ + "\" was not written whole to \"" + file.string() + "\"");
    return false;
  }
  return true;
}

}  // namespace engine
