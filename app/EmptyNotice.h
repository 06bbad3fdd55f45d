#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace app {

// Shows a notice exactly while none of the watched objects is active: the recommendations
// panel's "none of our apps is here" while it has no slot to show.
class EmptyNotice : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> watched;
  engine::Ref<engine::SceneObject> notice;

 protected:
  void update() override;
};

}  // namespace app
