/*
 * Moves a content rectangle behind a viewport to match a normalized position. Wheel, drag and
 * scrollbar input all end in the two position setters, which clamp, store and call refresh. That
 * places the content and updates the scrollbars without notifying, so they do not call back in.
 * VerticalLayout is independent and stacks child rectangles.
 */
#include "engine/canvas/ScrollArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine::canvas {

void ScrollArea::onFirstActivation() {
  auto self = weak_from_this();
  if (auto* s = verticalScrollbar.get())
    s->onValueChanged.subscribe(self, [this](float v) { setVerticalNormalizedPosition(v); });
  if (auto* s = horizontalScrollbar.get())
    s->onValueChanged.subscribe(self, [this](float v) { setHorizontalNormalizedPosition(v); });
  refresh();
}

void ScrollArea::setVerticalNormalizedPosition(float v) {
  if (!std::isfinite(v)) return;
  vertical_ = clamp01(v);
  refresh();
}

void ScrollArea::setHorizontalNormalizedPosition(float v) {
  if (!std::isfinite(v)) return;
  horizontal_ = clamp01(v);
  refresh();
}

// Gives zero on both axes when a rectangle is missing, which turns scrolling and dragging into
// no-ops.
Vec2 ScrollArea::hiddenPixels() const {
  auto* c = content.get();
  const RectTransform* view = viewport ? viewport.get() : object().getComponent<RectTransform>();
  if (!c || !view) return {};
  auto cr = c->screenRect();
  auto vr = view->screenRect();
  if (!cr || !vr) return {};
  return {std::max(0.0f, cr->width() - vr->width()), std::max(0.0f, cr->height() - vr->height())};
}

void ScrollArea::refresh() {
  auto* c = content.get();
  const RectTransform* view = viewport ? viewport.get() : object().getComponent<RectTransform>();
  if (!c || !view || !c->object().parent()) return;
  auto cr = c->screenRect();
  auto vr = view->screenRect();
  auto parentSpace = elementSpace(*c->object().parent());
  if (!cr || !vr || !parentSpace) return;
  Vec2 hidden = {std::max(0.0f, cr->width() - vr->width()), std::max(0.0f, cr->height() - vr->height())};
  // Where the content's top (and left) edge belongs on the screen, as a shift in its parent's
  // units, which the parent's scale turns into pixels.
  Vec2 pixelsPerUnit = parentSpace->toScreen.scale;
  // The shift is the wanted edge minus the present one, so a repeated run does not add up. With a
  // viewport spanning 100..400 and content 500 high, 200 is hidden: position 1 puts the content's
  // top at 400, 0.5 at 500, and 0 at 600, where the bottoms meet.
  Vec2 shift{};
  if (vertical && pixelsPerUnit.y != 0)
    shift.y = (vr->max.y + hidden.y * (1 - vertical_) - cr->max.y) / pixelsPerUnit.y;
  if (horizontal && pixelsPerUnit.x != 0) shift.x = (vr->min.x - hidden.x * horizontal_ - cr->min.x) / pixelsPerUnit.x;
  if (shift.x != 0 || shift.y != 0) c->setOffsets(c->offsetMin() + shift, c->offsetMax() + shift);
  if (auto* s = verticalScrollbar.get()) {
    s->setSize(cr->height() > 0 ? std::min(1.0f, vr->height() / cr->height()) : 1);
    s->setValueWithoutNotify(vertical_);
  }
  if (auto* s = horizontalScrollbar.get()) {
    s->setSize(cr->width() > 0 ? std::min(1.0f, vr->width() / cr->width()) : 1);
    s->setValueWithoutNotify(horizontal_);
  }
}

void ScrollArea::onScroll(Vec2, float delta) {
  Vec2 hidden = hiddenPixels();
  // The wheel moves one axis, horizontal only when vertical has nothing to scroll. With
  // sensitivity 20 and 200 pixels hidden, a delta of 1 moves the position by 0.1.
  if (vertical && hidden.y > 0)
    setVerticalNormalizedPosition(vertical_ + delta * scrollSensitivity / hidden.y);
  else if (horizontal && hidden.x > 0)
    setHorizontalNormalizedPosition(horizontal_ - delta * scrollSensitivity / hidden.x);
}

void ScrollArea::onDrag(const PointerEvent& e) {
  Vec2 hidden = hiddenPixels();
  // Subtracting makes the content follow the pointer: 50 pixels up with 200 hidden lowers the
  // position by 0.25, which raises the content by 50.
  if (vertical && hidden.y > 0) setVerticalNormalizedPosition(vertical_ - e.delta.y / hidden.y);
  if (horizontal && hidden.x > 0) setHorizontalNormalizedPosition(horizontal_ - e.delta.x / hidden.x);
}

void VerticalLayout::layoutNow() {
  float y = paddingTop;
  int placed = 0;
  for (auto& ch : object().children()) {
    if (!ch->activeSelf()) continue;
    auto* rt = ch->getComponent<RectTransform>();
    if (!rt) continue;
    if (placed++ > 0) y += spacing;
    float h = rt->sizeDelta().y;
    rt->setAnchors({0, 1}, {1, 1});
    rt->setPivot({0.5f, 1});
    // y is the distance down from the top edge. With top padding 10, spacing 5 and heights 30 and
    // 20, the children get -40..-10 and -65..-45.
    rt->setOffsets({paddingLeft, -y - h}, {-paddingRight, -y});
    y += h;
  }
  if (!fitHeight) return;
  auto* own = object().getComponent<RectTransform>();
  // With vertically stretched anchors the height also depends on the parent, so it is left alone.
  if (!own || own->anchorMin().y != own->anchorMax().y) return;
  float height = y + paddingBottom;
  own->setOffsets({own->offsetMin().x, own->offsetMax().y - height}, own->offsetMax());
}

}  // namespace engine::canvas
