/*
 * Finds a widget's panel on first use and keeps the answer, a null one included, until
 * "ParentHasChanged" clears it; the drawn alpha builds on that panel. Hit tests run in the
 * widget's local space, where its plane is z = 0.
 */
#include "engine/widgets/Widget.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/widgets/WidgetPanel.h"

namespace engine {

Widget::Widget() {
  expose("ParentHasChanged", [this] { parentHasChanged(); });
}

WidgetPanel* Widget::panel() const {
  if (!panelKnown_) {
    panel_ = Ref<WidgetPanel>(object().getComponentInParent<WidgetPanel>());
    panelKnown_ = true;
  }
  return panel_.get();
}

void Widget::parentHasChanged() {
  panelKnown_ = false;
  panel_.reset();
}

float Widget::finalAlpha() const {
  WidgetPanel* p = panel();
  return alpha() * (p ? p->finalAlpha() : 1.0f);
}

std::optional<float> Widget::hitDistance(const Ray& ray) const {
  const Transform& t = transform();
  const Vec3 o = t.inverseTransformPoint(ray.origin);
  // Subtracting two transformed points cancels the translation. The direction is not renormalised,
  // so the result counts lengths of ray.direction: o.z = -10 with d.z = 2 gives 5.
  const Vec3 d = t.inverseTransformPoint(ray.origin + ray.direction) - o;
  if (d.z == 0) return std::nullopt;
  const float along = -o.z / d.z;
  if (along < 0) return std::nullopt;
  const Vec3 p = o + d * along;
  if (std::fabs(p.x) > width_ * 0.5f || std::fabs(p.y) > height_ * 0.5f) return std::nullopt;
  return along;
}

}  // namespace engine
