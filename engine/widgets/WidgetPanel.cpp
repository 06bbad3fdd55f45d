/*
 * Multiplies alphas recursively up the panels: 0.5 below 0.5 gives 0.25.
 */
#include "engine/widgets/WidgetPanel.h"

#include "engine/core/SceneObject.h"

namespace engine {

float WidgetPanel::finalAlpha() const {
  // Starting at its own object would find this panel again and recurse without end.
  const SceneObject* parent = object().parent();
  WidgetPanel* above = parent ? parent->getComponentInParent<WidgetPanel>() : nullptr;
  return alpha_ * (above ? above->finalAlpha() : 1.0f);
}

}  // namespace engine
