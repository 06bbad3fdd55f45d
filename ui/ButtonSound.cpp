/*
 * Plays a delayed clip through the object's sound emitter when an interactable control is pressed.
 */
#include "ui/ButtonSound.h"

#include "engine/canvas/Selectable.h"
#include "engine/core/SceneObject.h"
#include "ui/CachedAudioSource.h"

namespace Qerto::Framework::UI {

engine::SoundEmitter& ButtonSound::cachedAudioSource() { return cachedAudioSourceOf(*this, _cachedAudioSource); }

void ButtonSound::onPointerDown(const engine::canvas::PointerEvent&) {
  auto* control = object().getComponent<engine::canvas::Selectable>();
  if (!control || !control->interactable) return;
  auto& source = cachedAudioSource();
  // Set on each press, because other components on this object may use the same emitter.
  source.setVolume(volume);
  source.setClip(audioClip);
  source.playDelayed(delay);
}

}  // namespace Qerto::Framework::UI
