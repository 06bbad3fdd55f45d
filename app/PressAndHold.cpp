#include "app/PressAndHold.h"

namespace app {

PressAndHold::PressAndHold() {
  expose("Held", [this] {
    if (onHeld) onHeld();
  });
}

void PressAndHold::onPointerDown(const engine::canvas::PointerEvent&) {
  cancelInvoke();
  invoke("Held", HOLD_SECONDS);
}

void PressAndHold::onPointerUp(const engine::canvas::PointerEvent&) { cancelInvoke(); }

// A scene change or a hidden menu ends the press too.
void PressAndHold::onDisable() { cancelInvoke(); }

}  // namespace app
