/*
 * Decides whether a control may act from its own state and the groups above it, and tracks
 * presses.
 */
#include "engine/canvas/Selectable.h"

#include "engine/canvas/EventDispatcher.h"
#include "engine/core/SceneObject.h"

namespace engine::canvas {

bool InteractionGroup::groupsAllow(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (auto* g : o->getComponents<InteractionGroup>()) {
      if (!g->enabled()) continue;
      if (!g->interactable) return false;
      // Takes effect after this object's remaining groups are checked, so one of them can still
      // refuse.
      if (g->ignoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return true;
}

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && InteractionGroup::groupsAllow(object());
}

void Selectable::onPointerDown(const PointerEvent&) {
  if (!isInteractable()) return;
  pressed_ = true;
  if (auto* d = EventDispatcher::current()) d->setFocus(&object());
}

// Clears without asking isInteractable(), so a control blocked mid-press does not stay pressed.
void Selectable::onPointerUp(const PointerEvent&) { pressed_ = false; }

}  // namespace engine::canvas
