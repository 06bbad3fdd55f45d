#pragma once

#include "engine/core/Math.h"

namespace engine::canvas {

// An axis-aligned rectangle in screen or canvas units, origin bottom-left.
struct Rect {
  Vec2 min;
  Vec2 max;

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return {width(), height()}; }
  Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  bool isEmpty() const { return !(width() > 0 && height() > 0); }
  // Inclusive of the lower-left edges, exclusive of the upper-right ones, so two rectangles that
  // share an edge never both contain a point on it.
  bool contains(Vec2 p) const { return !isEmpty() && p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  Rect intersect(const Rect& o) const {
    return {{min.x > o.min.x ? min.x : o.min.x, min.y > o.min.y ? min.y : o.min.y},
            {max.x < o.max.x ? max.x : o.max.x, max.y < o.max.y ? max.y : o.max.y}};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine::canvas
