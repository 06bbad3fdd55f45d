#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SoundClip;
// Clips are shared assets: every emitter, panel field and layout holds the same immutable clip.
using SoundClipPtr = std::shared_ptr<const SoundClip>;

// A sound as float PCM in [-1, 1], channels interleaved (frame by frame).
class SoundClip {
 public:
  SoundClip(std::string name, int channels, int sampleRate, std::vector<float> interleaved);

  // A clip from samples already in memory. Channels and rate must be at least 1 and the sample
  // count a whole number of frames; otherwise an error is logged and none is returned.
  static SoundClipPtr fromSamples(std::string name, int channels, int sampleRate, std::vector<float> interleaved);
  // A clip of the given length whose sample of each channel at time t (seconds) is fn(t, channel).
  static SoundClipPtr generate(std::string name, int channels, int sampleRate, double seconds,
                               const std::function<float(double t, int channel)>& fn);
  // A sine of the given frequency and peak amplitude, the same on every channel.
  static SoundClipPtr sine(std::string name, double frequency, double amplitude, double seconds, int sampleRate = 44100,
                           int channels = 1);

  // A sound file (WAV, FLAC, Ogg ...) read into floats; none, with an error logged, when the file
  // is missing or unreadable. The clip is named after the file without its extension.
  static SoundClipPtr loadFile(const std::filesystem::path& file);
  // Writes the clip as a 16-bit PCM WAV file (how generated sounds become packaged resources);
  // false, with an error logged, when the file cannot be written.
  bool saveWav(const std::filesystem::path& file) const;
  // A packaged resource by path without extension ("Sounds/Click"); none, with an error logged,
  // when there is no such resource or it is not a readable sound.
  static SoundClipPtr loadResource(std::string_view pathWithoutExtension);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return sampleRate_; }
  // Length in sample frames (one frame holds one sample of every channel).
  int samples() const { return frames_; }
  // Length in seconds.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames_) / sampleRate_) : 0; }
  const std::vector<float>& data() const { return data_; }
  float sample(int frame, int channel) const { return data_[static_cast<size_t>(frame) * channels_ + channel]; }

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  int frames_;
  std::vector<float> data_;
};

}  // namespace engine
