#pragma once

#include "engine/canvas/PointerEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Task.h"

namespace Qerto::Framework::UI {

// Grows a control while it is pressed and shrinks it back when released. Only the control's own
// interactable flag is read, not its interaction groups: a control under a blocked group still
// gives this feedback.
class ButtonScale : public engine::Component,
                    public engine::canvas::PointerDownReceiver,
                    public engine::canvas::PointerUpReceiver {
 public:
  engine::Vec3 from{1, 1, 1};
  engine::Vec3 to{1.125f, 1.125f, 1.125f};

  static constexpr float kScaleSeconds = 0.125f;

  void onPointerDown(const engine::canvas::PointerEvent& e) override;
  void onPointerUp(const engine::canvas::PointerEvent& e) override;

 private:
  void scaleTo(engine::Vec3 target);
  engine::Task ScaleTask(engine::Vec3 target, float duration);
};

}  // namespace Qerto::Framework::UI
