/*
 * Converts points between screen pixels, viewport fractions and world space, using the object's
 * transform and one screen size shared by all cameras. The screen functions only scale by that
 * size and hand over to the viewport functions, which do the projection. Results therefore depend
 * on the size last given to setScreenSize, until a static state reset puts it back to 1280 by 720.
 */
#include "engine/core/Camera.h"

#include <cmath>

#include "engine/core/StaticState.h"
#include "engine/core/World.h"

namespace engine {
namespace {
constexpr Vec2 kDefaultScreen{1280, 720};
Vec2 screen = kDefaultScreen;

const bool cameraRegistered = [] {
  StaticState::registerReset([] { screen = kDefaultScreen; });
  return true;
}();

// The factor turns degrees into half the angle in radians: 90 degrees gives tan(45 degrees) = 1, a
// view 2 units high at distance 1.
float tanHalfFov(float fovDeg) { return std::tan(fovDeg * 3.14159265358979f / 360.0f); }
}  // namespace

Vec2 Camera::screenSize() { return screen; }
void Camera::setScreenSize(Vec2 size) { screen = size; }

Camera* Camera::main() {
  World* w = World::current();
  return w ? main(*w) : nullptr;
}

Camera* Camera::main(const World& world) {
  for (auto* c : world.findObjectsOfType<Camera>())
    if (c->isMain) return c;
  return nullptr;
}

// A screen without height counts as square, which avoids a division by zero.
float Camera::aspect() const { return screen.y > 0 ? screen.x / screen.y : 1.0f; }

Ray Camera::viewportPointToRay(Vec2 viewport) const {
  const Quat rot = transform().rotation();
  const Vec3 right = rot.rotate({1, 0, 0});
  const Vec3 up = rot.rotate({0, 1, 0});
  const Vec3 forward = rot.rotate({0, 0, 1});
  const Vec3 eye = transform().position();
  const float dx = viewport.x - 0.5f;
  const float dy = viewport.y - 0.5f;
  if (orthographic) {
    const float h = 2 * orthographicSize;
    return {eye + right * (dx * h * aspect()) + up * (dy * h) + forward * nearClip, forward};
  }
  const float t = tanHalfFov(fieldOfView);
  const Vec3 dir = (forward + right * (dx * 2 * t * aspect()) + up * (dy * 2 * t)).normalized();
  // Dividing nearClip by the cosine between the ray and forward puts the origin on the flat near
  // plane, not at a fixed distance from the eye.
  return {eye + dir * (nearClip / dot(dir, forward)), dir};
}

Ray Camera::screenPointToRay(Vec2 point) const {
  return viewportPointToRay({screen.x > 0 ? point.x / screen.x : 0, screen.y > 0 ? point.y / screen.y : 0});
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  const Vec3 local = transform().rotation().inverse().rotate(world - transform().position());
  if (orthographic) {
    const float h = 2 * orthographicSize;
    return {local.x / (h * aspect()) + 0.5f, local.y / h + 0.5f, local.z};
  }
  const float t = tanHalfFov(fieldOfView);
  // A point level with the camera has no projection, so the centre stands in. A point behind is
  // still divided and comes out mirrored; only its negative z shows that.
  if (local.z == 0) return {0.5f, 0.5f, 0};
  return {local.x / (local.z * 2 * t * aspect()) + 0.5f, local.y / (local.z * 2 * t) + 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Vec3 v = worldToViewportPoint(world);
  return {v.x * screen.x, v.y * screen.y, v.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
  const Quat rot = transform().rotation();
  const float dx = viewport.x - 0.5f;
  const float dy = viewport.y - 0.5f;
  Vec3 local;
  if (orthographic) {
    const float h = 2 * orthographicSize;
    local = {dx * h * aspect(), dy * h, viewport.z};
  } else {
    const float t = tanHalfFov(fieldOfView);
    local = {dx * 2 * t * aspect() * viewport.z, dy * 2 * t * viewport.z, viewport.z};
  }
  return transform().position() + rot.rotate(local);
}

Vec3 Camera::screenToWorldPoint(Vec3 point) const {
  return viewportToWorldPoint({screen.x > 0 ? point.x / screen.x : 0, screen.y > 0 ? point.y / screen.y : 0, point.z});
}

}  // namespace engine
