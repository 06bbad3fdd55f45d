/*
 * Places the active children in a grid. reposition measures every child first, because a cell's
 * place depends on the widest item of each column and the highest of each row, then walks the rows
 * to set positions and finally raises repositioned.
 */
#include "engine/widgets/Table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace {

Vec2 cellSize(const SceneObject& child) {
  const Widget* w = child.getComponentInChildren<Widget>();
  // A child without a widget has no size but still takes a cell, with its padding.
  if (!w) return {};
  const Vec3 s = w->transform().lossyScale();
  // Dividing by the child's world scale and multiplying by its local one removes the scales above
  // the child. With world scale 2, local scale 0.5 and a widget world scale of 4, the factor is 4
  // / 2 * 0.5 = 1.
  const Vec3 base = child.transform().lossyScale();
  // The widget's extent in the table's units: its size times the scales from the child down.
  const float sx = base.x != 0 ? s.x / base.x * child.transform().localScale().x : 0;
  const float sy = base.y != 0 ? s.y / base.y * child.transform().localScale().y : 0;
  return {std::fabs(w->width() * sx), std::fabs(w->height() * sy)};
}

}  // namespace

void Table::reposition() {
  std::vector<SceneObject*> items;
  for (auto& c : object().children())
    if (c->activeSelf()) items.push_back(c.get());
  // At least 1, so that an empty table doesn't divide by zero below.
  const size_t perRow = columns > 0 ? static_cast<size_t>(columns) : std::max<size_t>(items.size(), 1);
  // Rounds up: 7 items at 3 per row need 3 rows.
  const size_t rows = (items.size() + perRow - 1) / perRow;
  std::vector<float> colWidth(perRow, 0), rowHeight(rows, 0);
  std::vector<Vec2> sizes;
  for (size_t i = 0; i < items.size(); ++i) {
    Vec2 s = cellSize(*items[i]);
    sizes.push_back(s);
    colWidth[i % perRow] = std::max(colWidth[i % perRow], s.x);
    rowHeight[i / perRow] = std::max(rowHeight[i / perRow], s.y);
  }
  float y = 0;
  for (size_t r = 0; r < rows; ++r) {
    float x = 0;
    for (size_t c = 0; c < perRow && r * perRow + c < items.size(); ++c) {
      SceneObject* item = items[r * perRow + c];
      const float z = item->transform().localPosition().z;
      // Items are centred in their cells, and y runs downwards as negative values. With columns
      // 100 and 60 wide and a padding of 5, the centres lie at x = 55 and x = 145. Depth is kept.
      item->transform().setLocalPosition(
          {x + padding.x + colWidth[c] * 0.5f, -(y + padding.y + rowHeight[r] * 0.5f), z});
      x += colWidth[c] + 2 * padding.x;
    }
    y += rowHeight[r] + 2 * padding.y;
  }
  repositioned();
}

}  // namespace engine
