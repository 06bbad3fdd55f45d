#include "engine/core/Camera.h"

#include "engine/core/World.h"

namespace engine {
namespace {
Vec2 screen{1280, 720};
}

Vec2 Camera::screenSize() { return screen; }
void Camera::setScreenSize(Vec2 size) { screen = size; }

Camera* Camera::main() {
  World* w = World::current();
  if (!w) return nullptr;
  for (auto* c : w->findObjectsOfType<Camera>())
    if (c->isMain) return c;
  return nullptr;
}

}  // namespace engine
