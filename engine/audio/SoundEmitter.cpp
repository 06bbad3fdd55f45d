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

namespace {

// With four sums in turn rather than one, the additions need not wait for each other.
double squaresSum(const float* x, size_t n) {
  double sums[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k) sums[k] += static_cast<double>(x[i + k]) * x[i + k];
  for (; i < n; ++i) sums[0] += static_cast<double>(x[i]) * x[i];
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

}  // namespace

void SoundEmitter::render(float* mixInto, size_t frames, int outputRate) {
  const bool sounding = playing_ && clip_ && clip_->samples() > 0;
  const auto wait = static_cast<size_t>(std::min<int64_t>(delayFrames_, static_cast<int64_t>(frames)));
  if (!sounding || wait == frames) {
    if (!sounding) playing_ = false;
    delayFrames_ -= static_cast<int64_t>(wait);
    // An emitter that never sounded keeps no history at all.
    if (!history_[0].empty()) heldSilence_ = std::min<uint64_t>(heldSilence_ + frames, kOutputHistory);
    return;
  }
  if (history_[0].empty()) {
    for (int ch = 0; ch < 2; ++ch) {
      history_[ch].assign(kOutputHistory, 0.0f);
      energy_[ch].assign(kEnergyChunks, 0.0);
    }
  }
  delayFrames_ -= static_cast<int64_t>(wait);
  heldSilence_ = std::min<uint64_t>(heldSilence_ + wait, kOutputHistory);
  writeHeldSilence();

  const SoundClip& clip = *clip_;
  const int clipFrames = clip.samples();
  const double step = static_cast<double>(clip.frequency()) / outputRate;
  const float gain = mute_ ? 0.0f : volume_;
  // Linear interpolation between neighbouring frames; at the same rate the position stays whole
  // and the clip's samples come out unchanged.
  const float* data = clip.data().data();
  const auto stride = static_cast<size_t>(clip.channels());
  const size_t right = stride > 1 ? 1 : 0;
  float* historyLeft = history_[0].data();
  float* historyRight = history_[1].data();
  size_t head = recorded_ % kOutputHistory;
  double pos = position_;
  bool playing = true;
  // Past the clip's end a looping clip goes on from its start, any other one stops.
  const auto wrapAtTheEnd = [&] {
    if (pos < clipFrames) return;
    if (loop_) {
      pos = std::fmod(pos, static_cast<double>(clipFrames));
    } else {
      playing = false;
      pos = 0;
    }
  };
  // A position set at the very end of the clip has no frame left to play.
  wrapAtTheEnd();
  size_t i = wait;
  // At the clip's own rate from a whole position every output frame is a clip frame as it stands:
  // runs up to the end of the block, the clip or the ring need no interpolation.
  if (step == 1.0 && pos == std::floor(pos)) {
    while (playing && i < frames) {
      const auto f = static_cast<size_t>(pos);
      const size_t run = std::min({frames - i, static_cast<size_t>(clipFrames) - f, kOutputHistory - head});
      const float* in = data + f * stride;
      float* mix = mixInto + i * 2;
      float* toLeft = historyLeft + head;
      float* toRight = historyRight + head;
      if (stride == 1) {
        // The common mono clip: one value for both channels.
        for (size_t k = 0; k < run; ++k) {
          const float v = in[k] * gain;
          mix[k * 2] += v;
          mix[k * 2 + 1] += v;
          toLeft[k] = v;
          toRight[k] = v;
        }
      } else {
        for (size_t k = 0; k < run; ++k) {
          const float l = in[k * stride] * gain;
          const float r = in[k * stride + right] * gain;
          mix[k * 2] += l;
          mix[k * 2 + 1] += r;
          toLeft[k] = l;
          toRight[k] = r;
        }
      }
      i += run;
      head = (head + run) % kOutputHistory;
      pos += static_cast<double>(run);
      wrapAtTheEnd();
    }
  }
  for (; playing && i < frames; ++i) {
    auto f0 = static_cast<size_t>(pos);
    auto frac = static_cast<float>(pos - static_cast<double>(f0));
    size_t f1 = f0 + 1 < static_cast<size_t>(clipFrames) ? f0 + 1 : (loop_ ? 0 : f0);
    const float* a = data + f0 * stride;
    const float* b = data + f1 * stride;
    const float l = (a[0] + (b[0] - a[0]) * frac) * gain;
    const float r = (a[right] + (b[right] - a[right]) * frac) * gain;
    mixInto[i * 2] += l;
    mixInto[i * 2 + 1] += r;
    historyLeft[head] = l;
    historyRight[head] = r;
    if (++head == kOutputHistory) head = 0;
    pos += step;
    wrapAtTheEnd();
  }
  playing_ = playing;
  position_ = pos;
  const uint64_t from = recorded_;
  recorded_ += i - wait;
  addEnergy(from);
  // The rest of the block is silence.
  heldSilence_ = frames - i;
}

void SoundEmitter::writeHeldSilence() {
  if (heldSilence_ == 0) return;
  if (heldSilence_ >= kOutputHistory) {
    // Everything recorded is older than the history reaches.
    recorded_ += heldSilence_;
    silentBefore_ = recorded_;
    heldSilence_ = 0;
    return;
  }
  const uint64_t from = recorded_;
  for (uint64_t left = heldSilence_; left > 0;) {
    const size_t head = recorded_ % kOutputHistory;
    const size_t run = static_cast<size_t>(std::min<uint64_t>(left, kOutputHistory - head));
    for (auto& ring : history_) std::fill_n(ring.begin() + static_cast<std::ptrdiff_t>(head), run, 0.0f);
    recorded_ += run;
    left -= run;
  }
  heldSilence_ = 0;
  // Silence adds nothing to a sum, but the chunks it begins start from nothing.
  for (uint64_t chunk = (from + kEnergyChunk - 1) / kEnergyChunk; chunk * kEnergyChunk < recorded_; ++chunk)
    energy_[0][chunk % kEnergyChunks] = energy_[1][chunk % kEnergyChunks] = 0;
}

void SoundEmitter::addEnergy(uint64_t from) {
  // A block longer than the history leaves only its end in the ring; nothing older is asked for.
  if (recorded_ - from > kOutputHistory) from = recorded_ - kOutputHistory;
  for (uint64_t p = from; p < recorded_;) {
    const uint64_t chunk = p / kEnergyChunk;
    const uint64_t end = std::min(recorded_, (chunk + 1) * kEnergyChunk);
    const size_t slot = chunk % kEnergyChunks;
    const size_t at = p % kOutputHistory;
    for (int ch = 0; ch < 2; ++ch) {
      if (p % kEnergyChunk == 0) energy_[ch][slot] = 0;
      energy_[ch][slot] += squaresSum(history_[ch].data() + at, end - p);
    }
    p = end;
  }
}

uint64_t SoundEmitter::oldestAsked(size_t count) const {
  const uint64_t end = recorded_ + heldSilence_;
  const uint64_t reach = std::min<uint64_t>(count, kOutputHistory);
  return std::max(end > reach ? end - reach : 0, silentBefore_);
}

bool SoundEmitter::channelIsValid(int channel) const {
  if (channel == 0 || channel == 1) return true;
  Log::error("SoundEmitter on \"" + object().path() + "\" has no output channel " + std::to_string(channel));
  return false;
}

bool SoundEmitter::getOutputData(std::span<float> out, int channel) const {
  if (!channelIsValid(channel)) {
    std::fill(out.begin(), out.end(), 0.0f);
    return false;
  }
  const uint64_t from = history_[0].empty() ? recorded_ : oldestAsked(out.size());
  if (from >= recorded_) {
    std::fill(out.begin(), out.end(), 0.0f);
    return true;
  }
  // The newest sample goes last: first what is older than the history or was forgotten, then the
  // recorded samples, then the silence since.
  const size_t count = recorded_ - from;
  const size_t after = std::min<uint64_t>(heldSilence_, out.size());
  const size_t before = out.size() - after - count;
  std::fill_n(out.begin(), before, 0.0f);
  std::fill_n(out.end() - static_cast<std::ptrdiff_t>(after), after, 0.0f);
  const auto& ring = history_[channel];
  const size_t at = from % kOutputHistory;
  const size_t firstPart = std::min(count, kOutputHistory - at);
  float* to = out.data() + before;
  std::copy_n(ring.begin() + static_cast<std::ptrdiff_t>(at), firstPart, to);
  std::copy_n(ring.begin(), count - firstPart, to + firstPart);
  return true;
}

double SoundEmitter::outputEnergy(size_t count, int channel) const {
  if (!channelIsValid(channel) || history_[0].empty()) return 0;
  const uint64_t from = oldestAsked(count);
  if (from >= recorded_) return 0;
  const float* ring = history_[channel].data();
  const uint64_t first = from / kEnergyChunk;
  const uint64_t last = (recorded_ - 1) / kEnergyChunk;
  if (first == last) return squaresSum(ring + from % kOutputHistory, recorded_ - from);
  // The oldest chunk is only partly asked for; the others have their sums.
  double sum = squaresSum(ring + from % kOutputHistory, (first + 1) * kEnergyChunk - from);
  for (uint64_t chunk = first + 1; chunk <= last; ++chunk) sum += energy_[channel][chunk % kEnergyChunks];
  return sum;
}

}  // namespace engine
