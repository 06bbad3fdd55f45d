#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class World;

// A half line from an origin along a unit direction.
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

// A camera looking down its object's forward axis (+z). The play scenes' picking and the widget
// toolkit use it for viewport and screen coordinates. The view covers the whole screen; screen
// points are in pixels from the bottom-left corner, viewport points run from 0 to 1 across the
// view, with z the distance in front of the camera in world units.
class Camera : public Component {
 public:
  bool isMain = false;
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height in world units
  float fieldOfView = 60;      // vertical, degrees, when not orthographic
  float nearClip = 0.3f;
  float farClip = 1000;
  // Screen size in pixels, set by the window or the headless runner.
  static Vec2 screenSize();
  static void setScreenSize(Vec2 size);
  // The main camera of the current world, or of the given one.
  static Camera* main();
  static Camera* main(const World& world);

  float aspect() const;
  // The ray through a screen point: from the near plane along the view (orthographic) or from the
  // camera through the point (perspective).
  Ray screenPointToRay(Vec2 screen) const;
  Ray viewportPointToRay(Vec2 viewport) const;
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 worldToScreenPoint(Vec3 world) const;
  // The world point at distance z in front of the camera.
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
};

}  // namespace engine
