/*
 * Runs the show and hide animations of a panel as tasks that sample a curve by elapsed time and
 * write a uniform scale each frame. The first activation calls OnStart, then either hides the
 * object or shows it without delay. Sounds go through one emitter that is found on first use.
 */
#include "ui/PanelBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "ui/CachedAudioSource.h"
#include "ui/FrameTime.h"

namespace Qerto::Framework::UI {

using engine::Vec3;

// Keys are time and scale: over 0.5 s, the 1.25 overshoot comes at 0.125 s.
const engine::AnimationCurve PanelBase::showCurve =
    engine::AnimationCurve::fromPoints({{0.0f, 0.0f}, {0.25f, 1.25f}, {0.5f, 0.875f}, {0.75f, 1.0625f}, {1.0f, 1.0f}});
const engine::AnimationCurve PanelBase::hideCurve =
    engine::AnimationCurve::fromPoints({{0.0f, 1.0f}, {0.25f, 1.25f}, {0.5f, 1.25f}, {1.0f, 0.0f}});

PanelBase::PanelBase() {
  expose("Hide", [this] { Hide(); });
}

engine::SoundEmitter& PanelBase::cachedAudioSource() { return cachedAudioSourceOf(*this, _cachedAudioSource); }

void PanelBase::onFirstActivation() {
  // Runs before the object may be deactivated, so panels that start hidden are set up too.
  OnStart();
  object().setActive(!startsHidden);
  if (!startsHidden) Show(0);
}

void PanelBase::playClip(const engine::SoundClipPtr& clip) {
  auto& source = cachedAudioSource();
  source.setClip(clip);
  // A panel without this clip plays nothing.
  if (clip) source.play();
}

void PanelBase::Show(float delay) {
  // Zeroed before activation, so the panel is not seen at its old size during the delay.
  transform().setLocalScale(Vec3::zero());
  object().setActive(true);
  startTask(ShowTask(kAnimationSeconds, delay));
}

void PanelBase::Hide() {
  playClip(hideAudioClip);
  startTask(HideTask(kAnimationSeconds));
}

engine::Task PanelBase::ShowTask(float duration, float delay) {
  // The delay is waited even when it is 0, so the animation always begins on a later frame.
  int64_t calledInFrame = world().time().frameCount();
  co_await engine::WaitSeconds{delay};
  if (world().time().frameCount() == calledInFrame) co_await engine::NextFrame{};
  playClip(showAudioCLip);
  OnShow();
  FrameTime clock(world());
  for (double t = 0; FrameTime::before(t, duration); t = clock.seconds()) {
    float s = showCurve.evaluate(static_cast<float>(t / duration));
    transform().setLocalScale({s, s, s});
    co_await engine::NextFrame{};
  }
  // The loop ends before sampling time 1, so the exact final scale is set here.
  transform().setLocalScale(Vec3::one());
}

engine::Task PanelBase::HideTask(float duration) {
  FrameTime clock(world());
  for (double t = 0; FrameTime::before(t, duration); t = clock.seconds()) {
    float s = hideCurve.evaluate(static_cast<float>(t / duration));
    transform().setLocalScale({s, s, s});
    co_await engine::NextFrame{};
  }
  transform().setLocalScale(Vec3::zero());
  // Must come before deactivation, which stops the tasks on this object, this one included.
  OnHide();
  object().setActive(false);
}

}  // namespace Qerto::Framework::UI
