#pragma once

#include <functional>

#include "engine/canvas/PointerEvents.h"
#include "engine/core/Component.h"

namespace app {

// A control that acts only after the pointer has stayed down on it for HOLD_SECONDS, so a child's
// tap does nothing. Lifting the pointer earlier cancels.
class PressAndHold : public engine::Component,
                     public engine::canvas::PointerDownReceiver,
                     public engine::canvas::PointerUpReceiver {
 public:
  static constexpr double HOLD_SECONDS = 2.0;

  PressAndHold();

  std::function<void()> onHeld;

  void onPointerDown(const engine::canvas::PointerEvent& e) override;
  void onPointerUp(const engine::canvas::PointerEvent& e) override;

 protected:
  void onDisable() override;
};

}  // namespace app
