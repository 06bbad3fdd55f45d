/*
 * Passes value changes through one clamping setter and converts drags in pixels into such changes.
 */
#include "engine/canvas/Scrollbar.h"

#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace engine::canvas {

void Scrollbar::set(float v, bool notify) {
  if (!std::isfinite(v)) return;
  v = clamp01(v);
  // An unchanged value ends here, so listeners hear real changes only.
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged(value_);
}

void Scrollbar::onDrag(const PointerEvent& e) {
  if (!isInteractable()) return;
  auto* rt = object().getComponent<RectTransform>();
  auto r = rt ? rt->screenRect() : std::nullopt;
  if (!r) return;
  bool vertical = direction == ScrollbarDirection::BottomToTop || direction == ScrollbarDirection::TopToBottom;
  // The handle's free travel: 200 pixels at size 0.2 leave 160, so dragging 40 moves the value by
  // 0.25.
  float track = (vertical ? r->height() : r->width()) * (1 - size_);
  if (!(track > 0)) return;
  float move = (vertical ? e.delta.y : e.delta.x) / track;
  if (direction == ScrollbarDirection::TopToBottom || direction == ScrollbarDirection::RightToLeft) move = -move;
  setValue(value_ + move);
}

}  // namespace engine::canvas
