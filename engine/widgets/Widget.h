#pragma once

#include <optional>

#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class WidgetPanel;

// A rectangle of the widget toolkit, centred on its object's position, sized in local units (one
// unit is one pixel under a pixel-sized widget camera) and scaled by its object's transform.
// Widgets with receivesInput take the pointer notifications of the widget event camera:
//
//   "OnPress"  (bool)  pointer went down on it (true) or the press ended (false)
//   "OnClick"          press and release on it without a drag
//   "OnDrag"   (Vec2)  pointer moved while pressed, by this many screen pixels
//   "OnScroll" (float) scroll wheel over it
//
// delivered by name to every component of the widget's object.
class Widget : public Component {
 public:
  Widget();

  int width() const { return width_; }
  int height() const { return height_; }
  void setWidth(int w) { width_ = w < 0 ? 0 : w; }
  void setHeight(int h) { height_ = h < 0 ? 0 : h; }
  void setSize(int w, int h) {
    setWidth(w);
    setHeight(h);
  }

  // Higher depth draws over and takes the pointer before lower depth.
  int depth = 0;
  bool receivesInput = false;
  Color color{};

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = clamp01(a); }
  // The alpha it is drawn with: its own times that of every panel above it.
  float finalAlpha() const;
  // The nearest panel on this object or above; looked up again on "ParentHasChanged".
  WidgetPanel* panel() const;
  // Tells the widget that it moved to another parent.
  void parentHasChanged();

  // Where a ray meets the widget's plane inside its rectangle: the distance along the ray.
  std::optional<float> hitDistance(const Ray& ray) const;

 private:
  int width_ = 100;
  int height_ = 100;
  mutable bool panelKnown_ = false;
  mutable Ref<WidgetPanel> panel_;
};

}  // namespace engine
