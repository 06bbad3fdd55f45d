#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"

namespace engine {

// Plays one sound clip at a time. The world's mixer advances it once per frame, in the audio
// phase, by as many output frames as the frame's game time covers; so a clip played during a
// frame is heard from that frame's block on, and a one-shot of L seconds stops playing after the
// blocks that cover L seconds of game time.
//
// Output is stereo: a mono clip goes to both channels, a clip with more than two channels gives
// its first two. The emitter keeps its most recent output (after volume and mute), which the
// play scenes read as a loudness measure.
//
// Deactivating the object or disabling the component stops the sound, as does changing the clip.
class SoundEmitter : public Component {
 public:
  // Samples per channel kept as the latest output.
  static constexpr size_t kOutputHistory = 16384;

  SoundEmitter() = default;

  const SoundClipPtr& clip() const { return clip_; }
  // A different clip stops the current sound and rewinds to the start.
  void setClip(SoundClipPtr clip);

  // Starts the clip from the current position; a sound already playing restarts from the start.
  // Without a clip, or on an object that is not active, an error or warning is logged and nothing
  // plays.
  void play();
  // Like play, but the sound starts after the given game seconds; isPlaying is true meanwhile.
  void playDelayed(double delaySeconds);
  // Stops and rewinds to the start.
  void stop();
  bool isPlaying() const { return playing_; }
  // Game seconds left before a delayed sound starts (0 when none is pending).
  double pendingDelay() const;

  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  // 0 to 1; values outside are clamped.
  float volume() const { return volume_; }
  void setVolume(float volume);
  // A muted emitter goes on playing (its position advances) but gives silence.
  bool mute() const { return mute_; }
  void setMute(bool mute) { mute_ = mute; }

  // Playback position in seconds and in sample frames of the clip.
  float time() const;
  void setTime(float seconds);
  int timeSamples() const;
  void setTimeSamples(int frames);

  // Fills out with the most recent out.size() output samples of channel 0 (left) or 1 (right),
  // oldest first; samples from before the emitter produced anything are 0. False, with an error
  // logged and out filled with zeros, for another channel.
  bool getOutputData(std::span<float> out, int channel) const;
  // The sum of the squares of the samples getOutputData would give for count samples, from sums
  // kept as the output is recorded, so that a loudness measure asked for every frame does not
  // go over thousands of samples each time. 0, with an error logged, for another channel.
  double outputEnergy(size_t count, int channel) const;

  // Produces the next block: interleaved stereo, frames * 2 values, added to mixInto. Called by
  // the mixer.
  void render(float* mixInto, size_t frames, int outputRate);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  // The energy sums cover this many frames each, aligned on the count of recorded frames.
  static constexpr size_t kEnergyChunk = 64;
  static constexpr size_t kEnergyChunks = kOutputHistory / kEnergyChunk + 2;

  void startPlaying(int64_t delayFrames);
  bool channelIsValid(int channel) const;
  // Writes the silence held back since the last sound into the history, or forgets the whole
  // history when that silence is longer than it.
  void writeHeldSilence();
  // Adds the squares of the frames recorded from position from on to the energy sums.
  void addEnergy(uint64_t from);
  // The oldest recorded position a request for count samples reaches.
  uint64_t oldestAsked(size_t count) const;

  SoundClipPtr clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playing_ = false;
  int64_t delayFrames_ = 0;  // output frames before the sound starts
  double position_ = 0;      // in clip frames

  // Ring of the latest output per channel: output frame p (counted from the first one recorded)
  // sits at p % kOutputHistory. Frames before silentBefore_ count as silence whatever the ring
  // holds. Silence after a sound is only counted (heldSilence_) and written out when the next
  // sound comes, so an emitter that has stopped costs nothing per block.
  std::vector<float> history_[2];
  uint64_t recorded_ = 0;
  uint64_t silentBefore_ = 0;
  uint64_t heldSilence_ = 0;  // at most kOutputHistory
  // Sum of squares per channel of the recorded frames of each chunk, by chunk number modulo
  // kEnergyChunks; the newest chunk's sum grows as frames come.
  std::vector<double> energy_[2];
};

}  // namespace engine
