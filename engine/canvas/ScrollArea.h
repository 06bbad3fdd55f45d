#pragma once

#include "engine/canvas/PointerEvents.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::canvas {

// Shows a window (the viewport, by default its own rectangle) onto a content rectangle that may
// be larger, and moves the content so that the normalized position is in view: vertically 1 is
// the top of the content and 0 its bottom, horizontally 0 is the left edge. The content must be a
// descendant of the viewport. The wheel and dragging move the position; linked scrollbars follow
// it and drive it.
class ScrollArea : public Component, public ScrollReceiver, public DragReceiver {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  // Pixels per wheel step.
  float scrollSensitivity = 20;
  Ref<Scrollbar> verticalScrollbar;
  Ref<Scrollbar> horizontalScrollbar;

  float verticalNormalizedPosition() const { return vertical_; }
  float horizontalNormalizedPosition() const { return horizontal_; }
  void setVerticalNormalizedPosition(float v);
  void setHorizontalNormalizedPosition(float v);

  // Places the content for the current position; runs every frame.
  void refresh();

  void onScroll(Vec2 position, float delta) override;
  void onDrag(const PointerEvent& e) override;

 protected:
  void onFirstActivation() override;
  void update() override { refresh(); }

 private:
  // Hidden content in screen pixels along each axis (content larger than the viewport).
  Vec2 hiddenPixels() const;

  float vertical_ = 1;
  float horizontal_ = 0;
};

// Stacks the active children from the top down, each across the full width less the padding,
// keeping each child's own height. With fitHeight the object's height follows its children,
// keeping its top edge.
class VerticalLayout : public Component {
 public:
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
  bool fitHeight = true;

  void layoutNow();

 protected:
  void update() override { layoutNow(); }
};

}  // namespace engine::canvas
