/*
 * Each update feeds the mouse and then the touches through down, move and up, which keep the state
 * of one press in a Pointer and deliver through notify. Around each delivery notify publishes the
 * camera and pointer position in file-level state, which handlers read through the static getters.
 * A StaticState reset clears that shared state.
 */
#include "engine/widgets/WidgetEventCamera.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/PointerClaims.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace {

Ref<WidgetEventCamera> currentCamera;
Ref<WidgetEventCamera> lastCamera;
Vec2 lastPosition;

const bool eventCameraRegistered = [] {
  StaticState::registerReset([] {
    currentCamera.reset();
    lastCamera.reset();
    lastPosition = {};
  });
  return true;
}();

}  // namespace

WidgetEventCamera* WidgetEventCamera::current() { return currentCamera.get(); }
WidgetEventCamera* WidgetEventCamera::lastEventCamera() { return lastCamera.get(); }
Vec2 WidgetEventCamera::lastPointerPosition() { return lastPosition; }

Camera* WidgetEventCamera::camera() const { return object().getComponent<Camera>(); }

Vec3 WidgetEventCamera::worldToViewport(Vec3 world) const {
  Camera* cam = camera();
  return cam ? cam->worldToViewportPoint(world) : Vec3{};
}

Widget* WidgetEventCamera::widgetAt(Vec2 screen) const {
  Camera* cam = camera();
  if (!cam) return nullptr;
  const Ray ray = cam->screenPointToRay(screen);
  Widget* best = nullptr;
  float bestDistance = 0;
  for (auto* w : world().findObjectsOfType<Widget>()) {
    if (!w->receivesInput || !w->enabled()) continue;
    auto d = w->hitDistance(ray);
    if (!d) continue;
    // Depth decides first, and distance only between equals: depth 2 at distance 9 beats depth 1
    // at distance 3. On a full tie the widget found first stays.
    if (!best || w->depth > best->depth || (w->depth == best->depth && *d < bestDistance)) {
      best = w;
      bestDistance = *d;
    }
  }
  return best;
}

void WidgetEventCamera::notify(SceneObject& target, const char* method, const std::any& argument, Vec2 at) {
  auto keepTarget = target.selfPointer();
  // A handler may cause another notification, so the outer camera is put back afterwards instead
  // of clearing it. The last camera and position are not put back and stay those of the latest
  // delivery.
  Ref<WidgetEventCamera> previous = currentCamera;
  currentCamera = Ref<WidgetEventCamera>(this);
  lastCamera = currentCamera;
  lastPosition = at;
  target.sendMessage(method, argument);
  currentCamera = previous;
}

void WidgetEventCamera::down(Pointer& p, Vec2 at) {
  // Cleared before the claim check, so a press that is claimed or hits nothing leaves no target,
  // and the later move and up send nothing for it.
  p = Pointer{};
  p.last = at;
  if (PointerClaims::claimed(world(), at)) return;
  Widget* w = widgetAt(at);
  if (!w) return;
  p.pressed = Ref<SceneObject>(&w->object());
  notify(w->object(), "OnPress", std::any(true), at);
}

void WidgetEventCamera::move(Pointer& p, Vec2 at, float threshold) {
  const Vec2 delta = at - p.last;
  if (delta.x == 0 && delta.y == 0) return;
  p.last = at;
  SceneObject* target = p.pressed.get();
  if (!target) return;
  p.travelled += std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // The path length is summed, not the distance from the start: with a threshold of 4, two moves
  // of 3 pixels make 6 and the second starts the drag. It reports only its own 3 pixels; the first
  // 3 are not sent. Once dragging, the threshold no longer matters.
  if (!p.dragging && p.travelled <= threshold) return;
  p.dragging = true;
  notify(*target, "OnDrag", std::any(delta), at);
}

void WidgetEventCamera::up(Pointer& p, Vec2 at, bool canClick) {
  SceneObject* target = p.pressed.get();
  const bool dragged = p.dragging;
  // Target and drag flag are read out first, because this clears them; handlers then run with the
  // press already over.
  p = Pointer{};
  if (!target) return;
  auto keep = target->selfPointer();
  notify(*target, "OnPress", std::any(false), at);
  if (!canClick || dragged) return;
  // Looked up after the release was delivered, so a widget that its handler moved, disabled or
  // covered may get no click.
  Widget* over = widgetAt(at);
  if (over && &over->object() == target) notify(*target, "OnClick", std::any(), at);
}

void WidgetEventCamera::update() {
  auto keep = selfPointer();
  if (useMouse) {
    const Vec2 at = Input::mousePosition();
    if (Input::getMouseButtonDown(0)) {
      down(mouse_, at);
    } else if (mouse_.pressed) {
      move(mouse_, at, mouseDragThreshold);
    }
    // Tested apart from the press above, so a press and release within one frame still make a
    // click.
    if (Input::getMouseButtonUp(0)) up(mouse_, at, true);
    const float wheel = Input::mouseScrollDelta();
    if (wheel != 0 && !PointerClaims::claimed(world(), at))
      if (Widget* w = widgetAt(at)) notify(w->object(), "OnScroll", std::any(wheel), at);
  }
  if (useTouch) {
    for (const Touch& t : Input::touches()) {
      // An unknown finger gets an empty Pointer here, so a move or end without a beginning finds
      // no target.
      Pointer& p = touches_[t.fingerId];
      switch (t.phase) {
        case TouchPhase::Began:
          down(p, t.position);
          break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
          move(p, t.position, touchDragThreshold);
          break;
        case TouchPhase::Ended:
          up(p, t.position, true);
          break;
        case TouchPhase::Canceled:
          up(p, t.position, false);
          break;
      }
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) touches_.erase(t.fingerId);
    }
  }
}

}  // namespace engine
