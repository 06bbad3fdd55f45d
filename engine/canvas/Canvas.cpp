/*
 * Turns a world's canvases into a back-to-front stream of elements, each with its pixel rectangle
 * and clip. walkCanvases sorts the root canvases, starts each from its scaled space and descends,
 * deriving a child's space from its parent's. EventDispatcher::raycast depends on this order,
 * because the last match it sees is the one on top.
 */
#include "engine/canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::canvas {

void Canvas::setReferenceResolution(Vec2 size) {
  // scaleFactor divides by both sides and takes logarithms, so a zero or negative side must not
  // get in.
  if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0)) {
    Log::error("Canvas '" + object().path() + "': reference resolution " + std::to_string(size.x) + " x " +
               std::to_string(size.y) + " must be positive; keeping " + std::to_string(referenceResolution_.x) + " x " +
               std::to_string(referenceResolution_.y));
    return;
  }
  referenceResolution_ = size;
}

float Canvas::scaleFactor() const {
  Vec2 screen = Camera::screenSize();
  if (!scaleWithScreen || !(screen.x > 0 && screen.y > 0)) return 1.0f;
  float match = clamp01(matchWidthOrHeight);
  // Averaging logarithms makes opposite ratios cancel: twice the reference width at half its
  // height gives 1 at match 0.5, where a plain average would give 1.25.
  float logW = std::log2(screen.x / referenceResolution_.x);
  float logH = std::log2(screen.y / referenceResolution_.y);
  return std::exp2(lerp(logW, logH, match));
}

ElementSpace Canvas::space() const {
  float f = scaleFactor();
  Vec2 screen = Camera::screenSize();
  ElementSpace s;
  s.rect = {{0, 0}, {screen.x / f, screen.y / f}};
  s.toScreen.scale = {f, f};
  return s;
}

std::vector<Canvas*> Canvas::rootCanvases(const World& world) {
  std::vector<Canvas*> out;
  world.forEachObject([&](SceneObject& o) {
    auto* c = o.getComponent<Canvas>();
    if (!c || !c->enabled()) return;
    // An ancestor's Canvas counts even when disabled, so disabling an outer canvas does not turn
    // the inner ones into roots.
    for (SceneObject* p = o.parent(); p; p = p->parent())
      if (p->getComponent<Canvas>()) return;
    out.push_back(c);
  });
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

namespace {

void walk(SceneObject& o, const ElementSpace& space, std::optional<Rect> clip,
          const std::function<void(const CanvasElement&)>& visit) {
  if (!o.activeInHierarchy()) return;
  Rect screen = space.screenRect();
  visit({&o, screen, clip});
  // Narrowed after the visit, so a mask does not clip its own element; clip is a by-value copy, so
  // siblings are unaffected.
  if (auto* mask = o.getComponent<RectMask>(); mask && mask->enabled()) clip = clip ? clip->intersect(screen) : screen;
  // Children may be added or removed by a visitor; walk a copy.
  auto children = o.children();
  for (auto& ch : children) walk(*ch, childSpace(space, *ch), clip, visit);
}

}  // namespace

void walkCanvases(const World& world, const std::function<void(const CanvasElement&)>& visit) {
  for (Canvas* c : Canvas::rootCanvases(world)) walk(c->object(), c->space(), std::nullopt, visit);
}

}  // namespace engine::canvas
