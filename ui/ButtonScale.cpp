/*
 * Eases a control's local scale toward one size on press and another on release. Both handlers go
 * through one method that replaces the running animation.
 */
#include "ui/ButtonScale.h"

#include "engine/canvas/Selectable.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "ui/FrameTime.h"

namespace Qerto::Framework::UI {

void ButtonScale::onPointerDown(const engine::canvas::PointerEvent&) { scaleTo(to); }
void ButtonScale::onPointerUp(const engine::canvas::PointerEvent&) { scaleTo(from); }

void ButtonScale::scaleTo(engine::Vec3 target) {
  auto* control = object().getComponent<engine::canvas::Selectable>();
  if (!control || !control->interactable) return;
  // Without this, a quick release would leave two tasks writing the scale each frame.
  stopAllTasks();
  startTask(ScaleTask(target, kScaleSeconds));
}

engine::Task ButtonScale::ScaleTask(engine::Vec3 target, float duration) {
  // Starting from the current scale lets an interrupted animation turn around without a jump.
  engine::Vec3 start = transform().localScale();
  FrameTime clock(world());
  for (double t = 0; FrameTime::before(t, duration); t = clock.seconds()) {
    float u = engine::clamp01(static_cast<float>(t / duration));
    // Smoothstep easing: u = 0.25 gives 0.15625, u = 0.5 gives 0.5.
    float e = 3 * u * u - 2 * u * u * u;
    transform().setLocalScale(start + (target - start) * e);
    co_await engine::NextFrame{};
  }
  transform().setLocalScale(target);
}

}  // namespace Qerto::Framework::UI
