#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace engine {

class Transform;

// The transform properties a clip can key. Rotation is keyed as Euler angles in degrees (the
// engine's order: around z, then x, then y).
enum class AnimatedProperty {
  PositionX,
  PositionY,
  PositionZ,
  RotationX,
  RotationY,
  RotationZ,
  ScaleX,
  ScaleY,
  ScaleZ
};

enum class WrapMode {
  Once,          // stops at the end and rewinds
  Loop,          // starts again from the beginning
  ClampForever,  // keeps playing, holding the last pose
};

// Keyframed transform properties of an object and of its descendants, addressed by a path of
// names from the animated object ("" for the object itself, "Arm/Hand" for a grandchild).
class AnimationClip {
 public:
  struct Binding {
    std::string path;
    AnimatedProperty property;
    AnimationCurve curve;
  };

  explicit AnimationClip(std::string name = "", WrapMode wrapMode = WrapMode::Once)
      : name_(std::move(name)), wrapMode_(wrapMode) {}

  const std::string& name() const { return name_; }
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode mode) { wrapMode_ = mode; }

  // A later curve for the same path and property replaces the earlier one.
  void setCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
  const std::vector<Binding>& bindings() const { return bindings_; }
  // Seconds up to the last key of any curve, unless set explicitly.
  float length() const;
  void setLength(float seconds) { length_ = seconds; }

 private:
  std::string name_;
  WrapMode wrapMode_;
  std::vector<Binding> bindings_;
  float length_ = -1;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace engine
