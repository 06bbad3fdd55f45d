/*
 * Advances the enabled states, samples their clips and writes the weighted result to the
 * transforms of the object and its descendants. play enables one state and poses the object at
 * once through sample, while update moves the times on frame by frame. Both turn the enabled
 * states into contributions, a state with the time to sample it at, and hand them to apply, which
 * alone touches the transforms.
 */
#include "engine/anim/AnimationPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;
// Frame times summed over a pass fall a hair short of the clip's end; a pass ends within this.
constexpr double kTimeTolerance = 1e-6;

// Euler angles in degrees of a rotation built as Quat::euler builds it (around z, then x, then y).
Vec3 toEuler(Quat q) {
  // Elements of the rotation matrix, row then column. In this order of axes m12 is -sin(x), and
  // cos(x) is a common factor of m02 and m22 and of m10 and m11, so it cancels in each atan2.
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  return {x * kDegrees, std::atan2(m02, m22) * kDegrees, std::atan2(m10, m11) * kDegrees};
}

enum Group { Position, Rotation, Scale };

// Both helpers rely on AnimatedProperty listing x, y and z for each group in the order of Group:
// RotationY is 4, so its group is 4 / 3 = 1 and its axis 4 % 3 = 1.
Group groupOf(AnimatedProperty p) { return static_cast<Group>(static_cast<int>(p) / 3); }
int axisOf(AnimatedProperty p) { return static_cast<int>(p) % 3; }

float& axis(Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

AnimationState::AnimationState(std::string name, AnimationClipPtr clip)
    : name_(std::move(name)), clip_(std::move(clip)), wrapMode_(clip_ ? clip_->wrapMode() : WrapMode::Once) {}

AnimationState& AnimationPlayer::addClip(AnimationClipPtr clip, std::string stateName) {
  // Must copy the clip before the move below empties it.
  if (!clip_) clip_ = clip;
  auto made = std::make_unique<AnimationState>(std::move(stateName), std::move(clip));
  for (auto& s : states_)
    if (s->name() == made->name()) {
      // The replacement takes the old state's position but none of its time, weight or enabled
      // flag.
      s = std::move(made);
      return *s;
    }
  states_.push_back(std::move(made));
  return *states_.back();
}

void AnimationPlayer::removeClip(std::string_view stateName) {
  std::erase_if(states_, [&](const auto& s) { return s->name() == stateName; });
}

AnimationState* AnimationPlayer::state(std::string_view name) {
  for (auto& s : states_)
    if (s->name() == name) return s.get();
  return nullptr;
}

const AnimationState* AnimationPlayer::state(std::string_view name) const {
  return const_cast<AnimationPlayer*>(this)->state(name);
}

bool AnimationPlayer::play() {
  // The default clip is matched by pointer, so the first state holding it plays, whatever its
  // name.
  for (auto& s : states_)
    if (clip_ && s->clip() == clip_) return play(s->name());
  Log::warning("AnimationPlayer on \"" + object().path() + "\" has no default clip to play");
  return false;
}

bool AnimationPlayer::play(std::string_view stateName) {
  AnimationState* target = state(stateName);
  if (!target) {
    Log::warning("AnimationPlayer on \"" + object().path() + "\" has no state \"" + std::string(stateName) + "\"");
    return false;
  }
  for (auto& s : states_)
    if (s.get() != target && s->enabled_) {
      s->enabled_ = false;
      s->time_ = 0;
    }
  // Playing a state that is already enabled does not restart it: its time and start frame stay as
  // they are.
  if (!target->enabled_) target->startedFrame_ = world().time().frameCount();
  target->enabled_ = true;
  target->weight_ = 1;
  sample();
  return true;
}

// Writes no pose, so the object stays as it was last posed.
void AnimationPlayer::stop() {
  for (auto& s : states_) {
    s->enabled_ = false;
    s->time_ = 0;
  }
}

void AnimationPlayer::stop(std::string_view stateName) {
  if (AnimationState* s = state(stateName)) {
    s->enabled_ = false;
    s->time_ = 0;
  }
}

bool AnimationPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

bool AnimationPlayer::isPlaying(std::string_view stateName) const {
  const AnimationState* s = state(stateName);
  return s && s->enabled_;
}

float AnimationPlayer::sampleTime(const AnimationState& s) const {
  double length = s.length();
  switch (s.wrapMode_) {
    case WrapMode::Loop:
      if (length <= 0) return 0;
      // floor rounds down, so negative times wrap too: with length 2, time 5 gives 5 - 2 * 2 = 1
      // and time -0.5 gives -0.5 + 2 = 1.5. The tolerance counts a time a hair short of a full
      // pass as the start of the next.
      return static_cast<float>(s.time_ - length * std::floor(s.time_ / length + kTimeTolerance));
    case WrapMode::Once:
    case WrapMode::ClampForever:
      break;
  }
  // Only the sampled time is clamped. A ClampForever state stays enabled and its time_ runs on
  // while the pose holds.
  return static_cast<float>(std::clamp(s.time_, 0.0, length));
}

void AnimationPlayer::sample() {
  std::vector<Contribution> contributions;
  for (auto& s : states_)
    if (s->enabled_) contributions.push_back({s.get(), sampleTime(*s)});
  apply(contributions);
}

void AnimationPlayer::onFirstActivation() {
  if (playAutomatically_ && clip_) play();
}

void AnimationPlayer::update() {
  const int64_t frame = world().time().frameCount();
  const double dt = world().time().deltaTime();
  std::vector<Contribution> contributions;
  for (auto& s : states_) {
    if (!s->enabled_) continue;
    // The delta of the frame in which play enabled the state is left out, so the pose set by play
    // is not advanced in that same frame.
    if (s->startedFrame_ != frame) s->time_ += dt * s->speed_;
    double length = s->length();
    // Played backwards, a pass ends at time 0 instead of at the clip's length.
    bool ended = s->wrapMode_ == WrapMode::Once &&
                 (s->speed_ >= 0 ? s->time_ >= length - kTimeTolerance : s->time_ <= kTimeTolerance);
    if (ended) {
      // The final pose is recorded at the exact end, so a 1 s clip that reached 1.02 is posed at
      // 1. The rewind below does not affect it, because apply takes the time from the
      // contribution.
      contributions.push_back({s.get(), s->speed_ >= 0 ? static_cast<float>(length) : 0.0f});
      s->enabled_ = false;
      s->time_ = 0;
    } else {
      contributions.push_back({s.get(), sampleTime(*s)});
    }
  }
  // Applied once after all states have advanced, so that states keying the same property blend
  // with each other instead of overwriting.
  if (!contributions.empty()) apply(contributions);
}

void AnimationPlayer::apply(const std::vector<Contribution>& contributions) {
  // Weighted sum per target object and property; weights below 1 in total blend with the value
  // the property has now.
  struct Sum {
    float weight = 0;
    float value = 0;
  };
  std::map<std::pair<SceneObject*, int>, Sum> sums;
  for (const auto& c : contributions) {
    // Skipping weights of 0 or less keeps each sum's weight above 0.
    if (!c.state->clip_ || c.state->weight_ <= 0) continue;
    for (const auto& b : c.state->clip_->bindings()) {
      SceneObject* target = b.path.empty() ? &object() : object().find(b.path);
      if (!target) {
        // Each missing path is reported once per player, not on every frame.
        if (warnedPaths_.insert(b.path).second)
          Log::warning("AnimationPlayer on \"" + object().path() + "\": no object at \"" + b.path + "\" to animate");
        continue;
      }
      Sum& sum = sums[{target, static_cast<int>(b.property)}];
      sum.weight += c.state->weight_;
      sum.value += c.state->weight_ * b.curve.evaluate(c.time);
    }
  }
  // Rotations are combined per object, since the three angles make one rotation.
  std::map<SceneObject*, std::array<std::pair<bool, Sum>, 3>> rotations;
  for (const auto& entry : sums) {
    // A named reference, not a structured binding: clang 14 cannot capture those in the lambda.
    const auto& sum = entry.second;
    auto [target, prop] = entry.first;
    auto property = static_cast<AnimatedProperty>(prop);
    Transform& t = target->transform();
    int i = axisOf(property);
    auto blend = [&](float current) {
      // Weights 1 and 1 with values 2 and 4 give 6 / 2 = 3. A lone weight of 0.25 with value 8
      // over a current 4 gives 4 * 0.75 + 2 = 5.
      return sum.weight >= 1 ? sum.value / sum.weight : current * (1 - sum.weight) + sum.value;
    };
    switch (groupOf(property)) {
      case Position: {
        // Reads the whole vector and changes one axis, so axes without a curve keep their present
        // value.
        Vec3 p = t.localPosition();
        axis(p, i) = blend(axis(p, i));
        t.setLocalPosition(p);
        break;
      }
      case Scale: {
        Vec3 s = t.localScale();
        axis(s, i) = blend(axis(s, i));
        t.setLocalScale(s);
        break;
      }
      case Rotation:
        // Axes that are not keyed keep the false flag their entry was created with.
        rotations[target][i] = {true, sum};
        break;
    }
  }
  for (auto& [target, axes] : rotations) {
    Transform& t = target->transform();
    // The present rotation supplies the angles that are not keyed and the share left over by
    // weights below 1.
    Vec3 e = toEuler(t.localRotation());
    for (int i = 0; i < 3; ++i) {
      if (!axes[i].first) continue;
      const Sum& sum = axes[i].second;
      float current = axis(e, i);
      axis(e, i) = sum.weight >= 1 ? sum.value / sum.weight : current * (1 - sum.weight) + sum.value;
    }
    t.setLocalRotation(Quat::euler(e.x, e.y, e.z));
  }
}

}  // namespace engine
