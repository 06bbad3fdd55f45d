#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/canvas/PointerEvents.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::canvas {

// Routes pointer and keyboard events to canvas elements. Pointer down goes to the topmost
// element under the point (later canvases, later children and later siblings are drawn on top)
// that is a raycast target, or to the nearest of its ancestors with a receiver; pointer up goes
// to the object that received the down; a click follows when the pointer is released over the
// same click receiver it went down on. Typed text and editing keys go to the input field being
// edited in the topmost open panel; with none, to that panel's own receivers (a number pad types
// digits); with no panel open, to the focused object.
//
// Controls decide themselves whether they act (Selectable::isInteractable, which honours
// interaction groups); other receivers on the object get the events regardless.
//
// Only one dispatcher acts at a time: the first enabled one (current()). Wherever raycast finds
// something, the canvas claims the pointer (PointerClaims) from the toolkit and the scene.
class EventDispatcher : public Component {
 public:
  static EventDispatcher* current();

  void pointerDown(Vec2 position, int pointerId = -1);
  void pointerMove(Vec2 position, int pointerId = -1);
  void pointerUp(Vec2 position, int pointerId = -1);
  // Down and up at one point, as a person's tap.
  void click(Vec2 position, int pointerId = -1);
  void scroll(Vec2 position, float delta);
  void enterText(const std::string& utf8);
  // Tab (Shift-Tab with shift) moves the focus to the next (previous) interactable control of
  // the topmost open ModalArea, else of all canvases, in reading order: rows from the top, each
  // from the left. Return and Space press a focused button, toggle or dropdown; Return in an
  // input field (or with nothing focused) ends the edit and then presses the open panel's main
  // button when that is interactable. Escape and Back press the open panel's close button.
  // Other keys go where typed text goes.
  void pressKey(Key key, bool shift = false);

  SceneObject* focused() const { return focused_.get(); }
  // Moves the focus, telling the old and new object's focus receivers.
  void setFocus(SceneObject* object);

  // The topmost raycast target under a screen point; where none is above an open ModalArea, that
  // panel; else null.
  static SceneObject* raycast(const World& world, Vec2 position);
  SceneObject* raycast(Vec2 position) const { return raycast(world(), position); }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  struct Press {
    Ref<SceneObject> pressed;  // received the down
    Ref<SceneObject> clickTarget;
    Ref<SceneObject> dragTarget;
    Vec2 last;
  };
  bool handleOpenDropdown(Vec2 position);
  void moveFocus(int step);
  SceneObject* keyboardTarget() const;
  // As a tap on the control: its press, release and click receivers, if it is interactable.
  void press(Selectable& control);

  std::map<int, Press> presses_;
  Ref<SceneObject> focused_;
};

// The standard input module: feeds the dispatcher on its object from the frame's input (mouse
// button 0, touches, the wheel, and typed text and keys in the order they were typed).
class PointerInputModule : public Component {
 protected:
  void update() override;

 private:
  Vec2 lastMouse_;
};

}  // namespace engine::canvas
