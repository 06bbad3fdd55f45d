#pragma once

#include "engine/canvas/Selectable.h"
#include "engine/core/Event.h"

namespace engine::canvas {

enum class ScrollbarDirection { BottomToTop, TopToBottom, LeftToRight, RightToLeft };

// A bar whose value runs from 0 to 1; for the default BottomToTop, 1 is the top. size is the
// part of the track the handle covers (the visible part of what it scrolls). Dragging the handle
// moves the value along the track.
class Scrollbar : public Selectable, public DragReceiver {
 public:
  Event<float> onValueChanged;
  ScrollbarDirection direction = ScrollbarDirection::BottomToTop;

  float value() const { return value_; }
  // Clamped to 0..1; notifies when it changes.
  void setValue(float v) { set(v, true); }
  void setValueWithoutNotify(float v) { set(v, false); }
  float size() const { return size_; }
  void setSize(float s) { size_ = clamp01(s); }

  void onDrag(const PointerEvent& e) override;

 private:
  void set(float v, bool notify);
  float value_ = 0;
  float size_ = 0.2f;
};

}  // namespace engine::canvas
