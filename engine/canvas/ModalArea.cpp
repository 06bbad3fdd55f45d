/*
 * Lets each enabled match in the canvas walk overwrite the last, so the final one visited wins.
 */
#include "engine/canvas/ModalArea.h"

#include "engine/canvas/Canvas.h"

namespace engine::canvas {

ModalArea* ModalArea::top(const World& world) {
  ModalArea* found = nullptr;
  walkCanvases(world, [&](const CanvasElement& e) {
    if (auto* m = e.object->getComponent<ModalArea>(); m && m->enabled()) found = m;
  });
  return found;
}

}  // namespace engine::canvas
