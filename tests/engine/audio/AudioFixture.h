#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/AudioSink.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundEmitter.h"
#include "tests/support/CapturingSink.h"
#include "tests/support/WorldFixture.h"

namespace audio_test {

// A world whose mixer output is captured.
class AudioTest : public testing_support::WorldTest {
 protected:
  AudioTest() : sink(std::make_shared<testing_support::CapturingSink>()) { engine::Mixer::of(world()).setSink(sink); }

  engine::SoundEmitter& emitterOn(const std::string& name) {
    return world().create(name).addComponent<engine::SoundEmitter>();
  }

  // RMS of the left channel over captured frames [from, to).
  double capturedRms(size_t from, size_t to) const {
    double sum = 0;
    for (size_t f = from; f < to; ++f) sum += double(sink->left(f)) * sink->left(f);
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
  }

  std::shared_ptr<testing_support::CapturingSink> sink;
};

// A clip whose frame k holds the value k / 100000 (mono), so every output sample says which clip
// frame it came from.
inline engine::SoundClipPtr rampClip(int frames, int rate = engine::Mixer::kOutputRate) {
  return engine::SoundClip::generate("ramp", 1, rate, double(frames) / rate,
                                     [rate](double t, int) { return float(std::llround(t * rate)) / 100000.0f; });
}

inline engine::SoundClipPtr constantClip(float value, double seconds, int rate = engine::Mixer::kOutputRate) {
  return engine::SoundClip::generate("dc", 1, rate, seconds, [value](double, int) { return value; });
}

}  // namespace audio_test
