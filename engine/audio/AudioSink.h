#pragma once

#include <cstddef>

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

}  // namespace engine
