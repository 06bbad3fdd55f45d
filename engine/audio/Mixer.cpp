#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/SoundEmitter.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// One mixer per live world. The entry is made with the mixer and removed when the mixer goes,
// which happens only with its world (the world's audio hook owns it); so the table never outlives
// what it points to and needs no reset between tests.
std::unordered_map<const World*, Mixer*>& mixers() {
  static std::unordered_map<const World*, Mixer*> table;
  return table;
}

}  // namespace

Mixer& Mixer::of(World& world) {
  if (Mixer* m = find(world)) return *m;
  std::shared_ptr<Mixer> made(new Mixer(world));
  world.addFrameHook(FramePhase::Audio, [made] { made->mixFrame(); });
  return *made;
}

Mixer* Mixer::find(const World& world) {
  auto it = mixers().find(&world);
  return it == mixers().end() ? nullptr : it->second;
}

Mixer::Mixer(World& world) : world_(world), sink_(std::make_shared<HeadlessSink>()) { mixers()[&world] = this; }

Mixer::~Mixer() { mixers().erase(&world_); }

void Mixer::setSink(std::shared_ptr<AudioSink> sink) {
  sink_ = sink ? std::move(sink) : std::make_shared<HeadlessSink>();
}

void Mixer::add(SoundEmitter& emitter) {
  for (auto& e : emitters_)
    if (e.get() == &emitter) return;
  emitters_.emplace_back(&emitter);
}

void Mixer::remove(const SoundEmitter& emitter) {
  std::erase_if(emitters_, [&](const Ref<SoundEmitter>& e) { return !e || e.get() == &emitter; });
}

size_t Mixer::emitterCount() const {
  return static_cast<size_t>(std::count_if(emitters_.begin(), emitters_.end(), [](const auto& e) { return bool(e); }));
}

void Mixer::setVolume(float volume) { volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }

void Mixer::mixFrame() {
  const Time& time = world_.time();
  if (!started_) {
    started_ = true;
    originNs_ = time.timeNanoseconds() - std::llround(time.deltaTime() * 1e9);
  }
  // Frames due by now, counted from the origin, so rounding never accumulates.
  __int128 elapsed = time.timeNanoseconds() - originNs_;
  auto due = static_cast<int64_t>(elapsed * kOutputRate / 1000000000);
  int64_t frames = std::max<int64_t>(0, due - framesMixed_);
  framesMixed_ += frames;

  block_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  auto n = static_cast<size_t>(frames);
  for (auto& ref : emitters_)
    if (SoundEmitter* e = ref.get()) e->render(block_.data(), n, kOutputRate);
  const float gain = muted_ ? 0.0f : volume_;
  for (float& s : block_) s = std::clamp(s * gain, -1.0f, 1.0f);
  std::erase_if(emitters_, [](const Ref<SoundEmitter>& e) { return !e; });
  if (n > 0) sink_->write(block_.data(), n, kOutputRate);
}

}  // namespace engine
