/*
 * Turns the "OnPress" and "OnDrag" notifications into movement of the target, or of its own object
 * without one. A press clears dragging_, so the first drag after it does the one-time move to the
 * drag parent and later drags only shift the position.
 */
#include "engine/widgets/DragWidget.h"

#include <any>

#include "engine/core/SceneObject.h"
#include "engine/widgets/WidgetEventCamera.h"

namespace engine {

DragWidget::DragWidget() {
  exposeWithArgument("OnPress", [this](const std::any&) { dragging_ = false; });
  exposeWithArgument("OnDrag", [this](const std::any& a) {
    if (auto* d = std::any_cast<Vec2>(&a)) drag(d->x, d->y);
  });
}

void DragWidget::drag(float dx, float dy) {
  SceneObject* moved = target ? target.get() : &object();
  if (!dragging_) {
    dragging_ = true;
    SceneObject* parent = dragParent.get();
    // Skipped when already there, or when the parent lies below the moved object, which would make
    // a loop in the tree.
    if (parent && moved->parent() != parent && !parent->isDescendantOf(*moved)) {
      moved->setParent(parent, true);
      moved->broadcastMessage("ParentHasChanged");
    }
  }
  Transform& t = moved->transform();
  Vec3 shift{dx, dy, 0};
  // Screen pixels become world units through the camera that reported the drag.
  if (WidgetEventCamera* ev = WidgetEventCamera::current())
    if (Camera* cam = ev->camera()) {
      // Both screen points are taken at the object's own depth, so their difference is the world
      // shift there. Without a camera the pixels count directly as world units.
      const float z = cam->worldToScreenPoint(t.position()).z;
      shift = cam->screenToWorldPoint({dx, dy, z}) - cam->screenToWorldPoint({0, 0, z});
    }
  t.setPosition(t.position() + shift);
}

}  // namespace engine
