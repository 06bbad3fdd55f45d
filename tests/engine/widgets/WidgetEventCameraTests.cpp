/*
 * Sends queued mouse and touch input through a camera and checks which notifications reach the
 * widgets under it. The fixture builds the camera so that one world unit is one pixel, and each
 * input step runs a frame, since input is handled there. A recording component on each widget
 * keeps the notifications in order, and the tests compare that list with the expected one.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/DragWidget.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Records the notifications its object receives, with the viewport x of the object as the
// delivering camera saw it.
class Recorder : public Component {
 public:
  Recorder() {
    // The arguments arrive as std::any, and any_cast throws unless the type matches exactly: bool
    // for a press, Vec2 for a drag.
    exposeWithArgument("OnPress", [this](const std::any& a) { add(std::any_cast<bool>(a) ? "press" : "release"); });
    expose("OnClick", [this] { add("click"); });
    exposeWithArgument("OnDrag", [this](const std::any& a) {
      auto d = std::any_cast<Vec2>(a);
      // Just the horizontal part is kept, cut to a whole number.
      add("drag " + std::to_string(static_cast<int>(d.x)));
    });
  }
  void add(std::string what) {
    events.push_back(std::move(what));
    auto* cam = WidgetEventCamera::current();
    // The current camera is set only while a notification is being delivered, so -1 means that
    // there was none.
    viewportX = cam ? cam->worldToViewport(transform().position()).x : -1;
  }
  std::vector<std::string> events;
  float viewportX = -1;
};

class WidgetEventCameraTest : public testing_support::WorldTest {
 protected:
  WidgetEventCameraTest() {
    Input::reset();
    Camera::setScreenSize({1000, 500});
    auto& c = world().create("UICamera");
    c.transform().setLocalPosition({0, 0, -100});
    auto& cam = c.addComponent<Camera>();
    // The size is half the visible height: 250 gives 500 units for 500 pixels. Screen point (500,
    // 250) is the world origin and (800, 250) is x = 300.
    cam.orthographicSize = 250;  // one unit per pixel, world origin at the screen's centre
    events = &c.addComponent<WidgetEventCamera>();
  }
  // Input is static, so a button or finger still held would otherwise carry over into the next
  // test.
  ~WidgetEventCameraTest() override { Input::reset(); }

  // The widget is 100 by 100 and centred on its position: at the origin it covers screen x from
  // 450 to 550.
  Recorder& widget(const char* name, Vec3 at, int depth = 0) {
    auto& o = world().create(name);
    o.transform().setLocalPosition(at);
    auto& w = o.addComponent<SpriteWidget>();
    w.setSize(100, 100);
    w.receivesInput = true;
    w.depth = depth;
    return o.addComponent<Recorder>();
  }
  // Button 1 presses, 0 releases and -1 only moves. The move is queued first so that the button
  // acts at the new position, and the frame handles both.
  void mouse(Vec2 screen, int button = -1) {
    Input::queueMouseMove(screen);
    if (button >= 0) Input::queueMouseButton(0, button == 1);
    frame();
  }

  WidgetEventCamera* events = nullptr;
};

TEST_F(WidgetEventCameraTest, PressAndReleaseInPlaceClicksTheTopmostWidget) {
  auto& under = widget("Under", {300, 0, 0}, 0);
  auto& over = widget("Over", {300, 0, 0}, 5);
  mouse({800, 250}, 1);
  mouse({800, 250}, 0);
  EXPECT_TRUE(under.events.empty());
  EXPECT_EQ(over.events, (std::vector<std::string>{"press", "release", "click"}));
  // The widget is at screen x 800 of 1000, which gives 0.8.
  EXPECT_FLOAT_EQ(over.viewportX, 0.8f);
  EXPECT_EQ(WidgetEventCamera::lastEventCamera(), events);
  EXPECT_EQ(WidgetEventCamera::current(), nullptr);
}

TEST_F(WidgetEventCameraTest, DragPastTheThresholdSendsDeltasAndNoClick) {
  auto& w = widget("Shape", {0, 0, 0});
  mouse({500, 250}, 1);
  mouse({503, 250});  // within the threshold
  mouse({520, 250});
  mouse({530, 250});
  mouse({530, 250}, 0);
  // The first delta is 520 - 503 = 17, not 20: the small move sends nothing and is not added to
  // the later one.
  EXPECT_EQ(w.events, (std::vector<std::string>{"press", "drag 17", "drag 10", "release"}));
}

TEST_F(WidgetEventCameraTest, ReleaseElsewhereDoesNotClickAndMissesReachNobody) {
  auto& w = widget("Shape", {0, 0, 0});
  mouse({100, 100}, 1);
  mouse({100, 100}, 0);
  EXPECT_TRUE(w.events.empty());
  EXPECT_EQ(WidgetEventCamera::lastEventCamera(), nullptr);
  // Higher than the 400 pixels the finger travels, so no drag starts. The click is missing only
  // because the finger lifts outside the widget.
  events->touchDragThreshold = 1000;
  Input::queueTouch(3, {500, 250}, TouchPhase::Began);
  frame();
  Input::queueTouch(3, {900, 250}, TouchPhase::Ended);
  frame();
  EXPECT_EQ(w.events, (std::vector<std::string>{"press", "release"}));
}

TEST_F(WidgetEventCameraTest, DragWidgetKeepsTheWidgetUnderTheFinger) {
  auto& list = world().create("List");
  list.transform().setLocalPosition({-50, 0, 0});
  auto& board = world().create("Board");
  auto& w = widget("Shape", {0, 0, 0});
  // The widget must stay at the world origin here, because the expected position below is exactly
  // the finger's move of (100, 50).
  w.object().setParent(&list, true);
  w.object().addComponent<DragWidget>().dragParent = Ref<SceneObject>(&board);
  // Touches: each finger on its own, a cancelled touch never clicks.
  Input::queueTouch(1, {500, 250}, TouchPhase::Began);
  frame();
  Input::queueTouch(1, {600, 300}, TouchPhase::Moved);
  frame();
  EXPECT_EQ(w.object().transform().position(), (Vec3{100, 50, 0}));
  // Dragging has moved the widget from the list to the drag parent without shifting it in the
  // world.
  EXPECT_EQ(w.object().parent(), &board);
  Input::queueTouch(1, {600, 300}, TouchPhase::Canceled);
  frame();
  EXPECT_EQ(w.events.back(), "release");
}

}  // namespace
