#include "engine/audio/AudioSink.h"

namespace engine {

void HeadlessSink::write(const float*, size_t frames, int) { frames_ += frames; }

void CapturingSink::write(const float* interleavedStereo, size_t frames, int sampleRate) {
  samples_.insert(samples_.end(), interleavedStereo, interleavedStereo + frames * 2);
  blocks_.push_back(frames);
  sampleRate_ = sampleRate;
}

void CapturingSink::clear() {
  samples_.clear();
  blocks_.clear();
}

}  // namespace engine
