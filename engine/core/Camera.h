#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A camera looking down its object's forward axis. The play scenes' picking and the widget
// toolkit use it for viewport and screen coordinates.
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
  static Camera* main();
};

}  // namespace engine
