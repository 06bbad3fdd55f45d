#pragma once

#include "engine/anim/AnimationPlayer.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

// A component base that remembers look-ups of components on its own object. A cached component
// that has been destroyed counts as missing and is looked up again; so is a look-up that found
// nothing.
class OptimizedGameObject : public engine::Component {
 public:
  // The own object's transform.
  engine::Transform* cachedTransform();
  // The first animation player on the own object or, failing that, on any of its descendants.
  engine::AnimationPlayer* cachedAnimation();
  // The sound emitter on the own object only.
  engine::SoundEmitter* cachedAudio();
  // The camera on the own object only.
  engine::Camera* cachedCamera();

 private:
  // The transform is part of its object, so it is held through the object's handle.
  engine::Ref<engine::SceneObject> _cachedTransform;
  engine::Ref<engine::AnimationPlayer> _cachedAnimation;
  engine::Ref<engine::SoundEmitter> _cachedAudio;
  engine::Ref<engine::Camera> _cachedCamera;
};
