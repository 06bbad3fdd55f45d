#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

// Moves an object (its own unless told otherwise) with the pointer while its widget is dragged,
// so it stays under the finger as the event camera sees it.
class DragWidget : public Component {
 public:
  DragWidget();

  Ref<SceneObject> target;

  void drag(float dx, float dy);
};

}  // namespace engine
