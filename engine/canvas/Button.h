#pragma once

#include "engine/canvas/Selectable.h"
#include "engine/core/Event.h"

namespace engine::canvas {

// A control that runs its tap action when clicked while interactable. The action can be replaced
// as a whole by assigning a fresh event: button.onClick = {}; button.onClick.subscribe(...).
class Button : public Selectable, public PointerClickReceiver {
 public:
  Event<> onClick;

  void onPointerClick(const PointerEvent&) override {
    if (isInteractable()) onClick();
  }
};

}  // namespace engine::canvas
