#pragma once

#include <string>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace engine::canvas {

// A pointer (the mouse, id -1, or a finger) at a screen position in pixels.
struct PointerEvent {
  Vec2 position;
  int pointerId = -1;
  Vec2 delta;  // movement since the previous event of a drag
};

// Components receive the dispatcher's events by deriving from these. Events go to the topmost
// element under the pointer, or the nearest of its ancestors with a receiver of that kind, and to
// every receiver of that kind on that object.
class PointerDownReceiver {
 public:
  virtual ~PointerDownReceiver() = default;
  virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpReceiver {
 public:
  virtual ~PointerUpReceiver() = default;
  virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickReceiver {
 public:
  virtual ~PointerClickReceiver() = default;
  virtual void onPointerClick(const PointerEvent& e) = 0;
};
class DragReceiver {
 public:
  virtual ~DragReceiver() = default;
  virtual void onDrag(const PointerEvent& e) = 0;
};
class ScrollReceiver {
 public:
  virtual ~ScrollReceiver() = default;
  virtual void onScroll(Vec2 position, float delta) = 0;
};
// The focused object: gains and loses focus, and receives typed text and editing keys.
class FocusReceiver {
 public:
  virtual ~FocusReceiver() = default;
  virtual void onFocus() {}
  virtual void onFocusLost() {}
  virtual void onTextEntered(const std::string& utf8) { (void)utf8; }
  virtual void onKey(Key key) { (void)key; }
};

}  // namespace engine::canvas
