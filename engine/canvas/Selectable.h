#pragma once

#include "engine/canvas/Graphic.h"
#include "engine/canvas/PointerEvents.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::canvas {

// Makes the controls below it non-interactable while its flag is off, so they ignore pointer
// and keyboard events. The flag of a control itself is untouched. ignoreParentGroups stops the
// look-up at this group.
class InteractionGroup : public Component {
 public:
  bool interactable = true;
  bool ignoreParentGroups = false;

  // Whether the groups on this object and above it let controls act.
  static bool groupsAllow(const SceneObject& object);
};

// Base of the controls a person presses: buttons, toggles, inputs, dropdowns, scrollbars.
// interactable is the control's own flag; isInteractable() adds the enclosing interaction groups
// and the control being active and enabled. A control acts on events only when isInteractable().
class Selectable : public Component, public PointerDownReceiver, public PointerUpReceiver {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;

  bool isInteractable() const;
  // True between an accepted pointer down and the next pointer up.
  bool isPressed() const { return pressed_; }

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

 protected:
  void onDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace engine::canvas
