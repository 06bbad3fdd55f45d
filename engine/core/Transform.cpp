/*
 * Works out world poses from local ones through the parent chain, on demand. The world setters
 * convert into the parent's space and use the local setters, which mark the subtree out of date.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
uint64_t lastPoseSerial = 0;
}  // namespace

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::updatePose() const {
  if (const Transform* p = parent()) {
    const Pose& up = p->pose();
    // Scale, then rotation, then offset: a parent at (1,0,0) with scale 2 and no rotation puts
    // local (3,0,0) at (7,0,0).
    pose_ = {up.position + up.rotation.rotate(scale(up.scale, localPosition_)), up.rotation * localRotation_,
             scale(up.scale, localScale_), ++lastPoseSerial};
  } else {
    pose_ = {localPosition_, localRotation_, localScale_, ++lastPoseSerial};
  }
  poseChanged_ = false;
}

void Transform::markPoseChanged() {
  if (poseChanged_) return;
  poseChanged_ = true;
  for (auto& child : owner_.children_) child->transform_.markPoseChanged();
}

void Transform::setPosition(Vec3 world) {
  const Transform* p = parent();
  setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(Quat world) {
  const Transform* p = parent();
  setLocalRotation(p ? p->rotation().inverse() * world : world);
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const Pose& w = pose();
  return w.position + w.rotation.rotate(scale(w.scale, local));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const Pose& w = pose();
  Vec3 r = w.rotation.inverse().rotate(world - w.position);
  const Vec3 s = w.scale;
  // An axis scaled to 0 cannot be undone and gives 0 instead of a division by zero.
  return {s.x != 0 ? r.x / s.x : 0, s.y != 0 ? r.y / s.y : 0, s.z != 0 ? r.z / s.z : 0};
}

}  // namespace engine
