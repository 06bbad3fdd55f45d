/*
 * Scrolls content by moving its own object up from a remembered resting position. The wheel
 * notification feeds scroll, which clamps the offset to what maxOffset measures from the child
 * widgets at that moment, and apply turns the offset into a local position.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <any>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/widgets/Widget.h"

namespace engine {

ScrollView::ScrollView() {
  exposeWithArgument("OnScroll", [this](const std::any& a) {
    if (auto* d = std::any_cast<float>(&a)) scroll(*d);
  });
}

void ScrollView::onCreate() {
  // The resting position is taken once, here or in the first scroll, whichever comes first; taking
  // it again after scrolling would shift the origin.
  if (!originKnown_) {
    origin_ = transform().localPosition();
    originKnown_ = true;
  }
}

float ScrollView::maxOffset() const {
  float top = -std::numeric_limits<float>::infinity();
  float bottom = std::numeric_limits<float>::infinity();
  const Transform& self = transform();
  for (auto* w : object().getComponentsInChildren<Widget>()) {
    if (&w->object() == &object()) continue;
    const Transform& t = w->transform();
    // The two edges of a widget lie half its height either side of its centre.
    for (float sy : {-0.5f, 0.5f}) {
      const float y = self.inverseTransformPoint(t.transformPoint({0, w->height() * sy, 0})).y;
      top = std::max(top, y);
      bottom = std::min(bottom, y);
    }
  }
  // Still true only when no child widget was measured, so there is nothing to scroll.
  if (top < bottom) return 0;
  // Content 1000 units high in a view of 400 gives 600; content that fits gives 0.
  return std::max(0.0f, (top - bottom) - viewHeight);
}

void ScrollView::scroll(float delta) {
  if (!originKnown_) {
    origin_ = transform().localPosition();
    originKnown_ = true;
  }
  // With a wheelStep of 40, a delta of -1 raises the offset from 0 to 40, if the content reaches
  // that far.
  offset_ = std::clamp(offset_ - delta * wheelStep, 0.0f, maxOffset());
  apply();
}

void ScrollView::apply() {
  const Vec3 p = transform().localPosition();
  // The offset is in the object's own units, so its scale converts it to the parent's.
  transform().setLocalPosition({p.x, origin_.y + offset_ * transform().localScale().y, p.z});
}

}  // namespace engine
