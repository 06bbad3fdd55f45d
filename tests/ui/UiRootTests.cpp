/*
 * Builds the UI root in a simulated world and checks what its creation and its frame steps leave
 * behind: the event dispatcher, the turning icon and the dimmer's fades. makeRoot lays out the
 * objects and switches the root on, so whatever Init should find in the scene has to exist before
 * that call. The tests then step time with runFor and read the results through the fixture's icon
 * and dimmer pointers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"
#include "ui/VumAppUI.h"

namespace {

using namespace engine;
using engine::canvas::EventDispatcher;
using engine::canvas::Image;
using engine::canvas::PointerInputModule;
using Qerto::Framework::UI::VumAppUI;

// The root as the layout places it: made inactive, its references set, then switched on, so its
// creation step (and with it Init) sees the layout.
class UiRoot : public testing_support::WorldTest {
 protected:
  VumAppUI& makeRoot(bool activeEventSystem = true) {
    auto& o = world().create("VumAppUI");
    o.setActive(false);
    auto& root = o.addComponent<VumAppUI>();
    root.activeEventSystem = activeEventSystem;
    icon = &world().create("AccessIcon", &o);
    root.accessIcon = Ref<SceneObject>(icon);
    auto& dimmerObject = world().create("Dimmer", &o);
    // Starts off, so a test can tell that a fade-in switched it on.
    dimmerObject.setActive(false);
    dimmer = &dimmerObject.addComponent<Image>();
    root.backdroundDimmer = Ref<Image>(dimmer);
    o.setActive(true);
    return root;
  }
  // Turns the local x axis by the icon's rotation and measures where it points. atan2 gives -180
  // to 180 degrees, so a test has to stay below half a turn to read the total turned.
  float iconAngle() const {
    Vec3 right = icon->transform().localRotation().rotate({1, 0, 0});
    return static_cast<float>(std::atan2(right.y, right.x) * 180 / 3.14159265);
  }

  SceneObject* icon = nullptr;
  Image* dimmer = nullptr;
};

TEST_F(UiRoot, InitHidesTheAccessIconAndCreatesADispatcherThatSurvivesSceneLoads) {
  auto& root = makeRoot();
  EXPECT_EQ(VumAppUI::Instance(), &root);
  EXPECT_FALSE(icon->activeSelf());
  auto* created = world().find("EventSystem");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(root._eventSystem.get(), created->getComponent<EventDispatcher>());
  EXPECT_NE(created->getComponent<PointerInputModule>(), nullptr);
  EXPECT_TRUE(created->isKeptAcrossLoads());
  EXPECT_EQ(VumAppUI::ALERT_PANEL_READING_DELAY, 2.0f);
}

TEST_F(UiRoot, InitUsesTheScenesOwnDispatcher) {
  // Created before makeRoot, because the root looks for a dispatcher while it is being switched
  // on.
  auto& own = world().create("GameEvents").addComponent<EventDispatcher>();
  auto& root = makeRoot();
  EXPECT_EQ(root._eventSystem.get(), &own);
  EXPECT_EQ(world().findObjectsOfType<EventDispatcher>().size(), 1u);
}

TEST_F(UiRoot, DisabledEventSystemOnlyWarns) {
  auto& root = makeRoot(false);
  EXPECT_FALSE(root._eventSystem);
  EXPECT_TRUE(world().findObjectsOfType<EventDispatcher>().empty());
  EXPECT_TRUE(log().contains(
      LogLevel::Warning,
      "Vumapp Event system disabled, be sure that scenes in the game has event system for correct functionality"));
  EXPECT_FALSE(icon->activeSelf());
}

TEST_F(UiRoot, AccessIconKeepsTurningWhileHidden) {
  auto& root = makeRoot();
  world().runFor(0.5);
  // 100 degrees a second: 0.5 s gives 50 while hidden, and the 0.4 s after showing adds 40 to make
  // 90.
  EXPECT_NEAR(iconAngle(), 50.0f, 0.1f);
  root.SetAccessIconEnabled(true);
  EXPECT_TRUE(icon->activeSelf());
  world().runFor(0.4);
  EXPECT_NEAR(iconAngle(), 90.0f, 0.1f);
}

TEST_F(UiRoot, DimmerFadeIncludesItsEndAndSwitchesOffAfterAFadeToZero) {
  auto& root = makeRoot();
  std::vector<float> alphas;
  auto watch = world().addFrameHook(FramePhase::Render, [&] { alphas.push_back(dimmer->color.a); });
  root.EnableBackgroundDimmer();
  EXPECT_TRUE(dimmer->object().activeSelf());
  EXPECT_EQ(dimmer->color, (Color{0, 0, 0, 0}));  // the first colour, at t = 0
  world().runFor(1);
  // 31 colours: t = 0, 1/60, ..., exactly 0.5 (alpha 0.75).
  EXPECT_FLOAT_EQ(alphas.back(), 0.75f);
  // The colour at t = 0 is set by the call itself, before the hook's first frame, so alphas[0]
  // belongs to t = 1/60 and alphas[29] to t = 30/60.
  EXPECT_FLOAT_EQ(alphas[29], 0.75f);
  EXPECT_LT(alphas[28], 0.75f);
  EXPECT_TRUE(dimmer->object().activeSelf());

  root.DisableBackgroundDimmer();
  world().runFor(1);
  EXPECT_FLOAT_EQ(dimmer->color.a, 0.0f);
  EXPECT_FALSE(dimmer->object().activeSelf());
  // The hook writes to the local vector, so it has to go before the vector does.
  world().removeFrameHook(watch);
}

TEST_F(UiRoot, DimmerFadesCalledTogetherBothRunAndTheDimmerEndsOff) {
  auto& root = makeRoot();
  root.EnableBackgroundDimmer();
  root.DisableBackgroundDimmer();
  // 0.45 s is short of the 0.5 s fade, and the further 0.1 s passes its end.
  world().runFor(0.45);
  EXPECT_TRUE(dimmer->object().activeSelf());
  world().runFor(0.1);
  EXPECT_FALSE(dimmer->object().activeSelf());
  // The fade-out ran last in each frame: its final alpha is what stays.
  EXPECT_FLOAT_EQ(dimmer->color.a, 0.0f);
}

TEST_F(UiRoot, MissingDimmerOrIconIsReportedNotFatal) {
  auto& o = world().create("Bare");
  auto& root = o.addComponent<VumAppUI>();
  root.SetAccessIconEnabled(true);
  root.EnableBackgroundDimmer();
  frames(2);
  EXPECT_EQ(log().count("has no access icon"), 1u);  // once, however often it is asked
  EXPECT_TRUE(log().contains(LogLevel::Error, "has no background dimmer"));
}

}  // namespace
