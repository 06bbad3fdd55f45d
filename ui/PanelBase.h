#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace Qerto::Framework::UI {

// Base of every platform panel: one pop-in and pop-out scale animation with a sound, and three
// hooks for the panels' own content logic.
//
//   Hidden (inactive, scale 0) -> Show(delay) -> Delayed (active, scale 0) -> Showing -> Shown
//   Shown -> Hide() -> Hiding -> Hidden
//
// OnShow runs when the pop-in begins (after the delay and the show sound), OnHide when the
// pop-out has ended, just before the object is deactivated. Show and Hide never stop each
// other's task; deactivating the object stops every task on it, so a hide that ends while a show
// still runs leaves the panel hidden.
class PanelBase : public engine::Component {
 public:
  PanelBase();

  bool startsHidden = true;
  engine::SoundClipPtr showAudioCLip;
  engine::SoundClipPtr hideAudioClip;
  // Scale over normalized time, shared by every panel.
  static const engine::AnimationCurve showCurve;
  static const engine::AnimationCurve hideCurve;

  static constexpr float kAnimationSeconds = 0.5f;

  // The sound emitter of the panel's object, added if missing.
  engine::SoundEmitter& cachedAudioSource();

  void Show(float delay);
  // Also called by name: "Hide".
  void Hide();

  virtual void OnStart() {}
  virtual void OnShow() {}
  virtual void OnHide() {}

 protected:
  void onFirstActivation() override;

 private:
  engine::Task ShowTask(float duration, float delay);
  engine::Task HideTask(float duration);
  void playClip(const engine::SoundClipPtr& clip);

  engine::Ref<engine::SoundEmitter> _cachedAudioSource;
};

}  // namespace Qerto::Framework::UI
