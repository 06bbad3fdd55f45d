#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

// Moves an object (its own unless told otherwise) with the pointer while its widget is dragged,
// so it stays under the finger as the event camera sees it. With a drag parent, the object moves
// under that parent (keeping its place on screen) when a drag begins, so the layout it came from
// (a table, a scroll view) no longer holds it.
class DragWidget : public Component {
 public:
  DragWidget();

  Ref<SceneObject> target;
  Ref<SceneObject> dragParent;

  void drag(float dx, float dy);

 private:
  bool dragging_ = false;
};

}  // namespace engine
