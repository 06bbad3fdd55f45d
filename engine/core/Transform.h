#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent. The hierarchy itself
// (parent, children, sibling order) lives on SceneObject.
//
// The world position, rotation and scale are kept once worked out, until this transform or one
// above it changes or the object moves to another parent: colliders, cameras and widgets ask for
// them many times a frame, and working them out walks the whole parent chain.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& object() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markPoseChanged();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q;
    markPoseChanged();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    markPoseChanged();
  }

  Vec3 position() const { return pose().position; }
  void setPosition(Vec3 world);
  Quat rotation() const { return pose().rotation; }
  void setRotation(Quat world);
  // The product of the scales up the hierarchy.
  Vec3 lossyScale() const { return pose().scale; }

  // Maps a point from this transform's local space to world space and back.
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  Transform* parent() const;

  // Changes whenever the world pose is worked out anew: what is derived from the pose (a
  // collider's world corners) stays valid while it is the same.
  uint64_t poseSerial() const { return pose().serial; }

 private:
  friend class SceneObject;

  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    uint64_t serial = 0;
  };

  const Pose& pose() const {
    if (poseChanged_) updatePose();
    return pose_;
  }
  void updatePose() const;
  // Also for the whole subtree below. A transform whose pose is out of date has all its
  // descendants out of date too (an update starts at the parent), so the walk stops there.
  void markPoseChanged();

  SceneObject& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  mutable Pose pose_;
  mutable bool poseChanged_ = true;
};

}  // namespace engine
