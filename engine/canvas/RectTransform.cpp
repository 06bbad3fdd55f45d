/*
 * Keeps a rectangle as anchors, offsets and a pivot, and turns it into screen pixels. The setters
 * validate before they write; size and anchored position are not stored but worked out from
 * offsets and pivot. For the screen, elementSpace climbs to the root-most canvas, then applies
 * childSpace once per level on the way down.
 */
#include "engine/canvas/RectTransform.h"

#include <cmath>
#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine::canvas {
namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string describe(const Vec2& v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

}  // namespace

// Both anchors are checked as a pair and kept or refused together. The single-anchor setters come
// through here too, so order matters: from the default 0.5/0.5, setting the minimum to 0.8 first
// is refused because it would pass the maximum.
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  bool inRange = finite(min) && finite(max) && min.x >= 0 && min.y >= 0 && max.x <= 1 && max.y <= 1 && min.x <= max.x &&
                 min.y <= max.y;
  if (!inRange) {
    Log::error("RectTransform '" + object().path() + "': anchors " + describe(min) + " to " + describe(max) +
               " must lie within 0..1 with min <= max; keeping " + describe(anchorMin_) + " to " +
               describe(anchorMax_));
    return;
  }
  anchorMin_ = min;
  anchorMax_ = max;
}

void RectTransform::setOffsetMin(Vec2 v) { setOffsets(v, offsetMax_); }
void RectTransform::setOffsetMax(Vec2 v) { setOffsets(offsetMin_, v); }

// Crossed offsets are accepted, because stretched anchors need them: an inset of 10 on both sides
// is 10 and -10.
void RectTransform::setOffsets(Vec2 min, Vec2 max) {
  if (!finite(min) || !finite(max)) {
    Log::error("RectTransform '" + object().path() + "': offsets " + describe(min) + " and " + describe(max) +
               " are not finite; keeping the previous ones");
    return;
  }
  offsetMin_ = min;
  offsetMax_ = max;
}

void RectTransform::setPivot(Vec2 v) {
  if (!finite(v)) {
    Log::error("RectTransform '" + object().path() + "': pivot " + describe(v) + " is not finite");
    return;
  }
  pivot_ = v;
}

void RectTransform::setSizeDelta(Vec2 size) {
  if (!finite(size)) {
    Log::error("RectTransform '" + object().path() + "': size " + describe(size) + " is not finite");
    return;
  }
  // Read before the offsets change, since it is derived from them. With offsets -50..50 and pivot
  // 0.5 it is 0, so a size of 200 gives -100..100.
  Vec2 p = anchoredPosition();
  offsetMin_ = {p.x - size.x * pivot_.x, p.y - size.y * pivot_.y};
  offsetMax_ = {offsetMin_.x + size.x, offsetMin_.y + size.y};
}

Vec2 RectTransform::anchoredPosition() const {
  Vec2 size = sizeDelta();
  return {offsetMin_.x + size.x * pivot_.x, offsetMin_.y + size.y * pivot_.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  if (!finite(p)) {
    Log::error("RectTransform '" + object().path() + "': position " + describe(p) + " is not finite");
    return;
  }
  // Moving both offsets by the same shift leaves the size alone.
  Vec2 shift = p - anchoredPosition();
  offsetMin_ = offsetMin_ + shift;
  offsetMax_ = offsetMax_ + shift;
}

void RectTransform::place(Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax, Vec2 pv) {
  // Each setter judges its own values, so refused anchors do not stop the offsets and pivot from
  // being applied.
  setAnchors(aMin, aMax);
  setOffsets(oMin, oMax);
  setPivot(pv);
}

Rect RectTransform::rectInParent(const Rect& parent) const {
  Vec2 size = parent.size();
  return {{parent.min.x + anchorMin_.x * size.x + offsetMin_.x, parent.min.y + anchorMin_.y * size.y + offsetMin_.y},
          {parent.min.x + anchorMax_.x * size.x + offsetMax_.x, parent.min.y + anchorMax_.y * size.y + offsetMax_.y}};
}

std::optional<Rect> RectTransform::screenRect() const {
  auto space = elementSpace(object());
  if (!space) return std::nullopt;
  return space->screenRect();
}

std::optional<ElementSpace> elementSpace(const SceneObject& object) {
  // The chain from the root-most canvas down to the object.
  std::vector<const SceneObject*> chain;
  const SceneObject* rootCanvas = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    // Overwritten on the way up, so a nested canvas is treated as an ordinary child of the
    // outermost one.
    if (o->getComponent<Canvas>()) rootCanvas = o;
  }
  if (!rootCanvas) return std::nullopt;
  while (chain.back() != rootCanvas) chain.pop_back();
  ElementSpace space = rootCanvas->getComponent<Canvas>()->space();
  // Starts just below the canvas, whose space is already in hand; for the canvas itself the loop
  // does not run.
  for (size_t i = chain.size() - 1; i-- > 0;) space = childSpace(space, *chain[i]);
  return space;
}

Rect ScreenMapping::apply(const Rect& r) const {
  // A negative scale swaps the corners, so they are sorted again per axis.
  Vec2 a = apply(r.min), b = apply(r.max);
  return {{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}, {a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y}};
}

ElementSpace childSpace(const ElementSpace& parent, const SceneObject& child) {
  // An object without a rectangle of its own spans its parent's, scaled about its centre.
  const auto* rt = child.getComponent<RectTransform>();
  Rect r = rt ? rt->rectInParent(parent.rect) : parent.rect;
  Vec2 pivot = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
  Vec2 pv{r.min.x + r.width() * pivot.x, r.min.y + r.height() * pivot.y};
  Vec3 s3 = child.transform().localScale();
  Vec2 s{s3.x, s3.y};
  // child frame -> parent frame: x -> pv + s * (x - pv)
  ScreenMapping m;
  m.scale = {parent.toScreen.scale.x * s.x, parent.toScreen.scale.y * s.y};
  // The constant part of the mapping, pv - s * pv, taken on to pixels. With pv 100 and s 0.5 it is
  // 50, so 80 maps to 90 in the parent's frame.
  m.offset = parent.toScreen.apply({pv.x - s.x * pv.x, pv.y - s.y * pv.y});
  return {r, m};
}

}  // namespace engine::canvas
