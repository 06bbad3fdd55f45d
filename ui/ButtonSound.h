#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/PointerEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Qerto::Framework::UI {

// Plays a sound when a control is pressed. Like ButtonScale it reads only the control's own
// interactable flag.
class ButtonSound : public engine::Component, public engine::canvas::PointerDownReceiver {
 public:
  engine::SoundClipPtr audioClip;
  float volume = 1.0f;
  float delay = 0;

  engine::SoundEmitter& cachedAudioSource();

  void onPointerDown(const engine::canvas::PointerEvent& e) override;

 private:
  engine::Ref<engine::SoundEmitter> _cachedAudioSource;
};

}  // namespace Qerto::Framework::UI
