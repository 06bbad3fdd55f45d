#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSink.h"
#include "engine/core/Ref.h"

namespace engine {

class SoundEmitter;
class World;

// The software mixer of one world. In the world's audio phase it produces one block of stereo
// frames at the fixed output rate, covering the game time since the previous block (kept in
// whole frames from the first block on, so blocks never drift from game time), lets every
// active emitter add its output, clamps to [-1, 1] and hands the block to the sink.
class Mixer {
 public:
  static constexpr int kOutputRate = 44100;

  // The mixer of this world, made (and hooked into its audio phase) on first use. It lives as
  // long as the world.
  static Mixer& of(World& world);
  // The mixer of this world if one was made.
  static Mixer* find(const World& world);

  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int outputRate() const { return kOutputRate; }
  // The default sink discards.
  void setSink(std::shared_ptr<AudioSink> sink);
  AudioSink& sink() const { return *sink_; }

  // Emitters register themselves while they are active and enabled.
  void add(SoundEmitter& emitter);
  void remove(const SoundEmitter& emitter);
  size_t emitterCount() const;

  // The master volume, 0 to 1, over everything mixed; muting keeps it for when sound comes back.
  void setVolume(float volume);
  float volume() const { return volume_; }
  void setMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

  // Output frames produced so far.
  int64_t framesMixed() const { return framesMixed_; }
  // The mixed block of the latest frame, interleaved stereo.
  const std::vector<float>& lastBlock() const { return block_; }

  // One block for the frame that has just run; the world's audio phase calls it.
  void mixFrame();

 private:
  explicit Mixer(World& world);

  World& world_;
  std::shared_ptr<AudioSink> sink_;
  std::vector<Ref<SoundEmitter>> emitters_;
  bool started_ = false;
  int64_t originNs_ = 0;  // game time at which the first block began
  int64_t framesMixed_ = 0;
  float volume_ = 1.0f;
  bool muted_ = false;
  std::vector<float> block_;
};

}  // namespace engine
