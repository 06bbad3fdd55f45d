#pragma once

#include <functional>
#include <optional>

#include "engine/canvas/Rect.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Component.h"

namespace engine {
class World;
}

namespace engine::canvas {

// The root of a tree of canvas elements. Its rectangle is the whole screen, measured in units of
// the reference resolution: the scale factor blends the width and height ratios of screen to
// reference (matchWidthOrHeight 0 follows the width, 1 the height), so a layout made for the
// reference resolution keeps its proportions on any screen. Canvases with a higher sortingOrder
// are drawn over lower ones; equal orders keep the scene's order.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  // 0: follow the width; 1: follow the height; between: a geometric blend.
  float matchWidthOrHeight = 0.5f;
  // Off: one canvas unit is one pixel.
  bool scaleWithScreen = true;

  Vec2 referenceResolution() const { return referenceResolution_; }
  // Rejects sizes that are not positive and finite with an error line.
  void setReferenceResolution(Vec2 size);

  float scaleFactor() const;
  // The canvas's own space: its rectangle in canvas units and the mapping to pixels.
  ElementSpace space() const;

  // The canvases that are active, root-most ones only, in drawing order (back to front).
  static std::vector<Canvas*> rootCanvases(const World& world);

 private:
  Vec2 referenceResolution_{1280, 720};
};

// One element met during a walk of the canvases in drawing order (back to front: parents before
// children, earlier siblings before later ones, canvases by sortingOrder). clip is the area a
// RectMask above the element leaves visible, or none.
struct CanvasElement {
  SceneObject* object;
  Rect screenRect;
  std::optional<Rect> clip;
};

// Walks every object active in the hierarchy under the active root canvases.
void walkCanvases(const World& world, const std::function<void(const CanvasElement&)>& visit);

// Limits what its descendants show and receive to its own rectangle.
class RectMask : public Component {};

}  // namespace engine::canvas
