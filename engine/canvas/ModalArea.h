#pragma once

#include "engine/canvas/Button.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class World;
}

namespace engine::canvas {

// A panel that holds the pointer and the keyboard while it is open: as long as its object is
// active (also while it is still invisible before its pop-in, or shrinking in its pop-out) nothing
// drawn before it takes the pointer, wherever the point; what is drawn inside it or after it still
// does. The topmost open one is the scope of keyboard navigation (EventDispatcher::pressKey):
// Return presses its main button, Escape and Back its close button.
class ModalArea : public Component {
 public:
  Ref<Button> mainButton;
  Ref<Button> closeButton;

  // The open one drawn last, or null.
  static ModalArea* top(const World& world);
};

}  // namespace engine::canvas
