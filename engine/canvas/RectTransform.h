#pragma once

#include <optional>

#include "engine/canvas/Rect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::canvas {

// The rectangle of a canvas element, placed relative to its parent's rectangle:
//
//   lower-left  = parent lower-left + anchorMin * parent size + offsetMin
//   upper-right = parent lower-left + anchorMax * parent size + offsetMax
//
// The object's local scale (x, y) scales the element about its pivot (0..1 within its own
// rectangle); a scale of 0 makes it vanish for drawing and hit testing alike. The topmost element
// of a tree is a Canvas, whose rectangle is the screen in reference-resolution units.
//
// Setters reject values that would make the layout meaningless (anchors outside 0..1 or crossed,
// values that are not finite) with an error line and keep the previous value.
class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 offsetMin() const { return offsetMin_; }
  Vec2 offsetMax() const { return offsetMax_; }
  Vec2 pivot() const { return pivot_; }
  void setAnchorMin(Vec2 v) { setAnchors(v, anchorMax_); }
  void setAnchorMax(Vec2 v) { setAnchors(anchorMin_, v); }
  void setAnchors(Vec2 min, Vec2 max);
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  void setOffsets(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);

  // The size beyond what the anchors give (offsetMax - offsetMin); for equal anchors, the size.
  Vec2 sizeDelta() const { return offsetMax_ - offsetMin_; }
  // Changes the size keeping the pivot where it is.
  void setSizeDelta(Vec2 size);
  // The pivot's position relative to the anchor reference point (the anchors weighted by pivot).
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);

  // Convenience for layouts: anchors, pivot and offsets in one call.
  void place(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax, Vec2 pivot = {0.5f, 0.5f});

  // The element's rectangle in its parent's units, before any scaling.
  Rect rectInParent(const Rect& parentRect) const;
  // The rectangle on the screen in pixels, after the scales of the whole chain; none when the
  // element is not under a Canvas.
  std::optional<Rect> screenRect() const;

 private:
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 offsetMin_{-50, -50};
  Vec2 offsetMax_{50, 50};
  Vec2 pivot_{0.5f, 0.5f};
};

// Maps an element's parent-space coordinates to screen pixels: screen = p * scale + offset.
struct ScreenMapping {
  Vec2 scale{1, 1};
  Vec2 offset{};
  Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  Rect apply(const Rect& r) const;
};

// Where an element sits: its rectangle in its own frame and the mapping of that frame to the
// screen. Canvas walks and RectTransform::screenRect share this step.
struct ElementSpace {
  Rect rect;
  ScreenMapping toScreen;
  Rect screenRect() const { return toScreen.apply(rect); }
};

// The space of a child object given its parent's; an object without a RectTransform spans its
// parent's rectangle, its scale still applying (about the centre).
ElementSpace childSpace(const ElementSpace& parent, const SceneObject& child);
// The space of any object under a Canvas (the canvas's own for the canvas); none elsewhere.
std::optional<ElementSpace> elementSpace(const SceneObject& object);

}  // namespace engine::canvas
