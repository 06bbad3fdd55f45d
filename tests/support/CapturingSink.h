#pragma once

#include <cstddef>
#include <vector>

#include "engine/audio/AudioSink.h"

namespace testing_support {

// Keeps every block the mixer writes, for tests that check what was heard.
class CapturingSink : public engine::AudioSink {
 public:
  void write(const float* interleavedStereo, size_t frames, int sampleRate) override {
    samples_.insert(samples_.end(), interleavedStereo, interleavedStereo + frames * 2);
    blocks_.push_back(frames);
    sampleRate_ = sampleRate;
  }

  // Interleaved stereo, every block in order.
  const std::vector<float>& samples() const { return samples_; }
  size_t frames() const { return samples_.size() / 2; }
  float left(size_t frame) const { return samples_[frame * 2]; }
  float right(size_t frame) const { return samples_[frame * 2 + 1]; }
  // Frames of each block, in order.
  const std::vector<size_t>& blockSizes() const { return blocks_; }
  int sampleRate() const { return sampleRate_; }
  void clear() {
    samples_.clear();
    blocks_.clear();
  }

 private:
  std::vector<float> samples_;
  std::vector<size_t> blocks_;
  int sampleRate_ = 0;
};

}  // namespace testing_support
