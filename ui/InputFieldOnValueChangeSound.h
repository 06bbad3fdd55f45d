#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Qerto::Framework::UI {

// Clicks once on every change of the text of the input field on its object, typed or set by code.
class InputFieldOnValueChangeSound : public engine::Component {
 public:
  engine::SoundClipPtr audioClip;

  engine::SoundEmitter& cachedAudioSource();
  void KeySouund();

 protected:
  void onCreate() override;

 private:
  engine::Ref<engine::SoundEmitter> _cachedAudioSource;
};

}  // namespace Qerto::Framework::UI
