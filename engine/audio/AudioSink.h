#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Where the mixer's output goes: a sound device, nowhere, or a buffer a test reads.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // One block of interleaved stereo frames at the given rate, already clamped to [-1, 1].
  virtual void write(const float* interleavedStereo, size_t frames, int sampleRate) = 0;
};

// Discards every block; the output of tests and of the headless runner. It only counts frames.
class HeadlessSink : public AudioSink {
 public:
  void write(const float* interleavedStereo, size_t frames, int sampleRate) override;
  size_t framesWritten() const { return frames_; }

 private:
  size_t frames_ = 0;
};

// Keeps every block it is given, for tests that check what was heard.
class CapturingSink : public AudioSink {
 public:
  void write(const float* interleavedStereo, size_t frames, int sampleRate) override;

  // Interleaved stereo, every block in order.
  const std::vector<float>& samples() const { return samples_; }
  size_t frames() const { return samples_.size() / 2; }
  float left(size_t frame) const { return samples_[frame * 2]; }
  float right(size_t frame) const { return samples_[frame * 2 + 1]; }
  // Frames of each block, in order.
  const std::vector<size_t>& blockSizes() const { return blocks_; }
  int sampleRate() const { return sampleRate_; }
  void clear();

 private:
  std::vector<float> samples_;
  std::vector<size_t> blocks_;
  int sampleRate_ = 0;
};

}  // namespace engine
