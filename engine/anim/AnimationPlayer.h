#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace engine {

// One clip in a player, with its own playback controls. An enabled state advances its time by
// frame time x speed and poses the objects; a disabled one keeps its time and poses nothing.
class AnimationState {
 public:
  AnimationState(std::string name, AnimationClipPtr clip);

  const std::string& name() const { return name_; }
  const AnimationClipPtr& clip() const { return clip_; }
  // Seconds of one pass at speed 1.
  float length() const { return clip_ ? clip_->length() : 0.0f; }

  float speed() const { return speed_; }
  void setSpeed(float speed) { speed_ = speed; }
  float time() const { return static_cast<float>(time_); }
  void setTime(float seconds) { time_ = seconds; }
  // Time in passes of the clip: 1 at the end of the first pass.
  float normalizedTime() const { return length() > 0 ? time() / length() : 0.0f; }
  void setNormalizedTime(float passes) { time_ = passes * length(); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // How much this state counts when several pose the same property (0 to 1; 1 at first).
  float weight() const { return weight_; }
  void setWeight(float weight) { weight_ = weight; }
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode mode) { wrapMode_ = mode; }

 private:
  friend class AnimationPlayer;

  std::string name_;
  AnimationClipPtr clip_;
  float speed_ = 1;
  double time_ = 0;  // summed frame by frame, so kept finer than it is shown
  bool enabled_ = false;
  float weight_ = 1;
  WrapMode wrapMode_;
  int64_t startedFrame_ = -1;  // the frame play() was called in: time does not advance then
};

// Plays keyframed clips on its object and its descendants. Each clip is held as a named state.
// Playing a state enables it at weight 1 and stops the others; each frame (in this component's
// step) the enabled states advance and their pose is applied. A state that reaches the end of a
// clip with WrapMode::Once shows its last pose, then stops and rewinds.
class AnimationPlayer : public Component {
 public:
  AnimationPlayer() = default;

  // Adds a state for the clip (replacing a state of that name). The first clip added becomes the
  // default clip unless one was set.
  AnimationState& addClip(AnimationClipPtr clip, std::string stateName);
  void removeClip(std::string_view stateName);
  // The state of that name, or none.
  AnimationState* state(std::string_view name);
  const AnimationState* state(std::string_view name) const;
  const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

  // The clip play() without a name plays.
  const AnimationClipPtr& clip() const { return clip_; }
  void setClip(AnimationClipPtr clip) { clip_ = std::move(clip); }
  // Play the default clip when the component first becomes active.
  bool playAutomatically() const { return playAutomatically_; }
  void setPlayAutomatically(bool play) { playAutomatically_ = play; }

  // Plays the state of the default clip. A state that is already playing goes on from its time;
  // one that is stopped starts from its time (0 after a stop). False, with a warning, when there
  // is no such state.
  bool play();
  bool play(std::string_view stateName);
  // Stops every state (or one) and rewinds it; the objects keep their current pose.
  void stop();
  void stop(std::string_view stateName);
  bool isPlaying() const;
  bool isPlaying(std::string_view stateName) const;

  // Applies the pose of every enabled state at its current time, without advancing time.
  void sample();

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  struct Contribution {
    const AnimationState* state;
    float time;  // clip time to sample
  };
  void apply(const std::vector<Contribution>& contributions);
  float sampleTime(const AnimationState& s) const;

  std::vector<std::unique_ptr<AnimationState>> states_;
  AnimationClipPtr clip_;
  bool playAutomatically_ = false;
  std::set<std::string> warnedPaths_;
};

}  // namespace engine
