#include "engine/audio/SoundEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void SoundEmitter::setClip(SoundClipPtr clip) {
  if (clip == clip_) return;
  playing_ = false;
  delayFrames_ = 0;
  position_ = 0;
  clip_ = std::move(clip);
}

void SoundEmitter::play() { startPlaying(0); }

void SoundEmitter::playDelayed(double delaySeconds) {
  startPlaying(delaySeconds > 0 ? std::llround(delaySeconds * Mixer::kOutputRate) : 0);
}

void SoundEmitter::startPlaying(int64_t delayFrames) {
  if (!clip_) {
    Log::error("SoundEmitter on \"" + object().path() + "\" has no clip to play");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::warning("SoundEmitter on \"" + object().path() + "\" cannot play while it is not active and enabled");
    return;
  }
  if (playing_ || position_ >= clip_->samples()) position_ = 0;
  delayFrames_ = delayFrames;
  playing_ = true;
}

void SoundEmitter::stop() {
  playing_ = false;
  delayFrames_ = 0;
  position_ = 0;
}

double SoundEmitter::pendingDelay() const {
  return playing_ ? static_cast<double>(delayFrames_) / Mixer::kOutputRate : 0.0;
}

void SoundEmitter::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

float SoundEmitter::time() const { return clip_ ? static_cast<float>(position_ / clip_->frequency()) : 0.0f; }

void SoundEmitter::setTime(float seconds) {
  if (!clip_) return;
  setTimeSamples(static_cast<int>(std::floor(static_cast<double>(seconds) * clip_->frequency())));
}

int SoundEmitter::timeSamples() const { return static_cast<int>(position_); }

void SoundEmitter::setTimeSamples(int frames) {
  if (!clip_) return;
  position_ = std::clamp(frames, 0, clip_->samples());
}

void SoundEmitter::onEnable() { Mixer::of(world()).add(*this); }

void SoundEmitter::onDisable() {
  stop();
  if (Mixer* m = Mixer::find(world())) m->remove(*this);
}

void SoundEmitter::render(float* mixInto, size_t frames, int outputRate) {
  // A stopped emitter whose latest output is all silence already has nothing to add.
  if (!playing_ && (history_[0].empty() || silentFrames_ >= kOutputHistory)) return;
  if (scratch_.size() < frames * 2) scratch_.resize(frames * 2);
  size_t i = 0;
  bool heard = false;
  if (playing_ && clip_) {
    const SoundClip& clip = *clip_;
    const int clipFrames = clip.samples();
    const int channels = clip.channels();
    const double step = static_cast<double>(clip.frequency()) / outputRate;
    const float gain = mute_ ? 0.0f : volume_;

    size_t wait = static_cast<size_t>(std::min<int64_t>(delayFrames_, static_cast<int64_t>(frames)));
    std::fill(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(wait * 2), 0.0f);
    delayFrames_ -= static_cast<int64_t>(wait);
    i = wait;

    // Linear interpolation between neighbouring frames; at the same rate the position stays
    // whole and the clip's samples come out unchanged.
    const float* data = clip.data().data();
    const size_t stride = static_cast<size_t>(channels);
    const size_t right = channels > 1 ? 1 : 0;
    float* out = scratch_.data();
    double pos = position_;
    bool playing = playing_ && clipFrames > 0;
    for (; playing && i < frames; ++i) {
      auto f0 = static_cast<size_t>(pos);
      auto frac = static_cast<float>(pos - static_cast<double>(f0));
      size_t f1 = f0 + 1 < static_cast<size_t>(clipFrames) ? f0 + 1 : (loop_ ? 0 : f0);
      const float* a = data + f0 * stride;
      const float* b = data + f1 * stride;
      out[i * 2] = (a[0] + (b[0] - a[0]) * frac) * gain;
      out[i * 2 + 1] = (a[right] + (b[right] - a[right]) * frac) * gain;
      heard = true;
      pos += step;
      if (pos >= clipFrames) {
        if (loop_) {
          pos = std::fmod(pos, static_cast<double>(clipFrames));
        } else {
          playing = false;
          pos = 0;
        }
      }
    }
    playing_ = playing;
    position_ = pos;
  }
  std::fill(scratch_.begin() + static_cast<std::ptrdiff_t>(i * 2),
            scratch_.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.0f);
  if (heard)
    for (size_t k = 0; k < frames * 2; ++k) mixInto[k] += scratch_[k];
  // Silence is recorded only until the whole history is silent; an emitter that never sounded
  // keeps no history at all.
  if (heard || (!history_[0].empty() && silentFrames_ < kOutputHistory)) record(scratch_.data(), frames);
}

void SoundEmitter::record(const float* block, size_t frames) {
  if (history_[0].empty()) {
    history_[0].assign(kOutputHistory, 0.0f);
    history_[1].assign(kOutputHistory, 0.0f);
  }
  // Only the last kOutputHistory frames of a long block can be kept.
  size_t skip = frames > kOutputHistory ? frames - kOutputHistory : 0;
  bool silent = true;
  float* left = history_[0].data();
  float* right = history_[1].data();
  size_t head = historyHead_;
  for (size_t k = skip; k < frames;) {
    size_t run = std::min(frames - k, kOutputHistory - head);
    for (size_t j = 0; j < run; ++j) {
      float l = block[(k + j) * 2];
      float r = block[(k + j) * 2 + 1];
      left[head + j] = l;
      right[head + j] = r;
      // Without a branch, so that the copy runs several samples at a time.
      silent &= (l == 0.0f) & (r == 0.0f);
    }
    k += run;
    head = (head + run) % kOutputHistory;
  }
  historyHead_ = head;
  silentFrames_ = silent ? silentFrames_ + frames : 0;
}

bool SoundEmitter::getOutputData(std::span<float> out, int channel) const {
  std::fill(out.begin(), out.end(), 0.0f);
  if (channel < 0 || channel > 1) {
    Log::error("SoundEmitter on \"" + object().path() + "\" has no output channel " + std::to_string(channel));
    return false;
  }
  if (history_[0].empty()) return true;
  const auto& ring = history_[channel];
  size_t n = std::min(out.size(), kOutputHistory);
  // The newest sample goes last; samples older than the ring stay 0 at the front.
  float* to = out.data() + (out.size() - n);
  size_t from = (historyHead_ + kOutputHistory - n) % kOutputHistory;
  size_t firstPart = std::min(n, kOutputHistory - from);
  std::copy_n(ring.begin() + static_cast<std::ptrdiff_t>(from), firstPart, to);
  std::copy_n(ring.begin(), n - firstPart, to + firstPart);
  return true;
}

}  // namespace engine
