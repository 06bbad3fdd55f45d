#pragma once

#include <map>

#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Widget;

// Turns the pointer input of each frame into the widget notifications (see Widget) for the
// widgets seen through the Camera on its own object. A press goes to the topmost widget that
// receives input under the pointer (highest depth, then nearest); while the pointer stays down,
// moves go to that widget as drags once they have travelled past the drag threshold; the release
// ends the press and, without a drag, clicks the widget when the pointer is still over it.
// Mouse (left button) and touches (each finger on its own) are read. A press or wheel turn where
// the canvas UI claims the pointer (PointerClaims) reaches no widget.
class WidgetEventCamera : public Component {
 public:
  bool useMouse = true;
  bool useTouch = true;
  float mouseDragThreshold = 4;   // pixels
  float touchDragThreshold = 40;  // pixels

  Camera* camera() const;
  // Viewport coordinates of a world point as this camera sees it (0..1 across the view).
  Vec3 worldToViewport(Vec3 world) const;
  // The topmost widget that receives input under a screen point.
  Widget* widgetAt(Vec2 screen) const;

  // The camera delivering the notification being handled; none outside a notification.
  static WidgetEventCamera* current();
  // The camera that delivered the latest notification; none before the first.
  static WidgetEventCamera* lastEventCamera();
  // Where the pointer was at the latest notification, in screen pixels.
  static Vec2 lastPointerPosition();

 protected:
  void update() override;

 private:
  struct Pointer {
    Ref<SceneObject> pressed;
    Vec2 last;
    float travelled = 0;
    bool dragging = false;
  };
  void down(Pointer& p, Vec2 at);
  void move(Pointer& p, Vec2 at, float threshold);
  void up(Pointer& p, Vec2 at, bool canClick);
  void notify(SceneObject& target, const char* method, const std::any& argument, Vec2 at);

  Pointer mouse_;
  std::map<int, Pointer> touches_;
};

}  // namespace engine
