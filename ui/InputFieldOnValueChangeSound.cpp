/*
 * Ties an input field's change event to a sound: creation subscribes once, and each change then
 * restarts the clip on the object's shared emitter.
 */
#include "ui/InputFieldOnValueChangeSound.h"

#include "engine/canvas/InputField.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "ui/CachedAudioSource.h"

namespace Qerto::Framework::UI {

engine::SoundEmitter& InputFieldOnValueChangeSound::cachedAudioSource() {
  return cachedAudioSourceOf(*this, _cachedAudioSource);
}

void InputFieldOnValueChangeSound::onCreate() {
  auto* field = object().getComponent<engine::canvas::InputField>();
  if (!field) {
    engine::Log::error("InputFieldOnValueChangeSound on '" + object().path() + "' has no input field to listen to");
    return;
  }
  // The lambda holds a plain this, so the weak handle goes along to tie the subscription to the
  // component's lifetime.
  field->onValueChanged.subscribe(weak_from_this(), [this](const std::string&) { KeySouund(); });
}

void InputFieldOnValueChangeSound::KeySouund() {
  auto& source = cachedAudioSource();
  source.setClip(audioClip);
  source.play();
}

}  // namespace Qerto::Framework::UI
