/*
 * Each getter searches only while its handle is empty, then answers from the handle. A failed
 * search leaves the handle empty, so a missing component costs a new search on every call.
 */
#include "framework/OptimizedGameObject.h"

engine::Transform* OptimizedGameObject::cachedTransform() {
  if (!_cachedTransform) _cachedTransform = engine::Ref<engine::SceneObject>(&object());
  return &_cachedTransform->transform();
}

engine::AnimationPlayer* OptimizedGameObject::cachedAnimation() {
  if (!_cachedAnimation) {
    engine::AnimationPlayer* found = object().getComponent<engine::AnimationPlayer>();
    // Descendants are searched only when the own object has no player; the result is kept even if
    // the object gains one later.
    if (!found) found = object().getComponentInChildren<engine::AnimationPlayer>(true);
    _cachedAnimation = engine::Ref<engine::AnimationPlayer>(found);
  }
  return _cachedAnimation.get();
}

engine::SoundEmitter* OptimizedGameObject::cachedAudio() {
  if (!_cachedAudio) _cachedAudio = engine::Ref<engine::SoundEmitter>(object().getComponent<engine::SoundEmitter>());
  return _cachedAudio.get();
}

engine::Camera* OptimizedGameObject::cachedCamera() {
  if (!_cachedCamera) _cachedCamera = engine::Ref<engine::Camera>(object().getComponent<engine::Camera>());
  return _cachedCamera.get();
}
