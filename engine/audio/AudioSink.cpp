/*
 * Counts the frames of each block and ignores its samples.
 */
#include "engine/audio/AudioSink.h"

namespace engine {

void HeadlessSink::write(const float*, size_t frames, int) { frames_ += frames; }

}  // namespace engine
