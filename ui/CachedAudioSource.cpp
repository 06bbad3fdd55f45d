/*
 * Finds or creates the sound emitter on a component's object, so components there share one.
 */
#include "ui/CachedAudioSource.h"

#include "engine/core/SceneObject.h"

namespace Qerto::Framework::UI {

engine::SoundEmitter& cachedAudioSourceOf(engine::Component& owner, engine::Ref<engine::SoundEmitter>& cache) {
  // An empty handle falls through to the lookup, which refills it.
  if (auto* cached = cache.get()) return *cached;
  auto* emitter = owner.object().getComponent<engine::SoundEmitter>();
  if (!emitter) emitter = &owner.object().addComponent<engine::SoundEmitter>();
  cache = engine::Ref<engine::SoundEmitter>(emitter);
  return *emitter;
}

}  // namespace Qerto::Framework::UI
