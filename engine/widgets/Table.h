#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

// Lays out its active children in a grid, in sibling order: left to right, then top to bottom,
// starting at its own origin as the top-left corner. Each column is as wide as its widest child
// and each row as high as its highest one (a child's size is that of its widget, times its
// scale); padding is kept on each side of every cell.
class Table : public Component {
 public:
  // Cells per row; 0 puts every child in one row.
  int columns = 1;
  Vec2 padding{};
  Event<> repositioned;

  void reposition();
};

}  // namespace engine
