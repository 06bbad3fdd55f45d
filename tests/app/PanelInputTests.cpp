#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/PointerEvents.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "tests/app/PlatformPanels.h"
#include "tests/support/OfflineApp.h"
#include "ui/PanelBase.h"

namespace {

using Qerto::Framework::UI::PanelBase;

// A canvas element under the platform's UI that counts every pointer event it gets.
class BehindProbe : public engine::Component,
                    public engine::canvas::PointerDownReceiver,
                    public engine::canvas::PointerUpReceiver,
                    public engine::canvas::PointerClickReceiver,
                    public engine::canvas::DragReceiver {
 public:
  int events = 0;
  void onPointerDown(const engine::canvas::PointerEvent&) override { ++events; }
  void onPointerUp(const engine::canvas::PointerEvent&) override { ++events; }
  void onPointerClick(const engine::canvas::PointerEvent&) override { ++events; }
  void onDrag(const engine::canvas::PointerEvent&) override { ++events; }
};

// The app started offline up to the play menu, with a probe canvas over the whole screen drawn
// below the platform's UI, so a press that gets through an open panel reaches either the probe,
// the menu's toolkit buttons or, in the sound-object scene, the picking of the figures.
class PanelInput : public testing_support::OfflineAppTest {
 protected:
  void SetUp() override {
    OfflineAppTest::SetUp();
    engine::Camera::setScreenSize({1280, 720});
    drive("wait 6\nexpect-log Scene 1 laid out\n");
    logSink = engine::Log::addSink([this](engine::LogLevel, std::string_view t) { log += std::string(t) + "\n"; });
  }
  void TearDown() override {
    engine::Log::removeSink(logSink);
    OfflineAppTest::TearDown();
  }

  // Over the top of the screen, above the menu's buttons.
  void addProbe() {
    auto& root = world.create("Probe");
    root.addComponent<engine::canvas::Canvas>().sortingOrder = -1;
    auto& band = world.create("Band", &root);
    band.addComponent<engine::canvas::RectTransform>().place({0, 1}, {1, 1}, {0, -160}, {0, 0});
    band.addComponent<engine::canvas::Image>().color = {0, 0, 0, 0};
    probe = &band.addComponent<BehindProbe>();
  }

  // A press, a drag and a release at a screen point, as a person's finger would.
  void pressAt(engine::Vec2 at) {
    engine::Input::queueMouseMove(at);
    frames(1);
    engine::Input::queueMouseButton(0, true);
    frames(1);
    engine::Input::queueMouseMove(at + engine::Vec2{30, 20});
    frames(1);
    engine::Input::queueMouseButton(0, false);
    frames(1);
  }

  // The corners (just inside), the middle of each edge and the centre of the panel's rectangle
  // on the screen, and two points of the screen outside every panel.
  static std::vector<engine::Vec2> pointsOf(const engine::SceneObject& panel) {
    auto r = engine::canvas::elementSpace(panel)->screenRect();
    const float in = 6;
    const float xs[] = {r.min.x + in, r.center().x, r.max.x - in};
    const float ys[] = {r.min.y + in, r.center().y, r.max.y - in};
    std::vector<engine::Vec2> out;
    for (float x : xs)
      for (float y : ys) out.push_back({x, y});
    out.push_back({10, 700});
    out.push_back({1270, 360});
    return out;
  }

  BehindProbe* probe = nullptr;
  std::string log;
  int logSink = 0;
};

// Every panel and the alert the UI root shows, and the ones that lie over them.
std::vector<std::string> panelsAndAlert() {
  std::vector<std::string> names(std::begin(apptest::kPlatformPanels), std::end(apptest::kPlatformPanels));
  names.emplace_back("AlertPanel");
  return names;
}

PanelBase& panelNamed(engine::World& w, const std::string& name) {
  auto* o = w.findIncludingInactive("Platform/Canvas/" + name);
  if (!o || !o->getComponent<PanelBase>()) throw std::runtime_error("no panel " + name);
  return *o->getComponent<PanelBase>();
}

bool menuIsThere(engine::World& w) { return w.find("Menu/SoundObjectsButton") != nullptr; }

TEST_F(PanelInput, NothingBehindAnOpenPanelOrAlertGetsAPressAnywhere) {
  addProbe();
  pressAt({360, 600});
  ASSERT_GT(probe->events, 0) << "with no panel up the probe behind gets the press";
  probe->events = 0;

  for (const std::string& name : panelsAndAlert()) {
    PanelBase& panel = panelNamed(world, name);
    for (engine::Vec2 at : pointsOf(panel.object())) {
      SCOPED_TRACE(name + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
      panel.Show(0);
      frames(40);
      pressAt(at);
      EXPECT_EQ(probe->events, 0);
      EXPECT_EQ(engine::WidgetEventCamera::lastEventCamera(), nullptr) << "a menu button got the press";
      ASSERT_TRUE(menuIsThere(world)) << "a menu button loaded its scene";
      panel.Hide();
      frames(40);
      probe->events = 0;
    }
  }
}

TEST_F(PanelInput, AHidingPanelStillHoldsThePointerUntilItIsGone) {
  addProbe();
  PanelBase& panel = panelNamed(world, "GameRecommendationsPanel");
  panel.Show(0);
  frames(40);
  panel.Hide();
  frames(10);
  // Over the menu's sound button, which the shrinking panel no longer covers.
  pressAt({360, 360});
  EXPECT_EQ(probe->events, 0);
  EXPECT_EQ(engine::WidgetEventCamera::lastEventCamera(), nullptr);
  frames(40);
  pressAt({360, 600});
  EXPECT_GT(probe->events, 0) << "once hidden, the panel lets presses through again";
}

TEST_F(PanelInput, AFigureUnderAnOpenPanelIsNotPicked) {
  drive("click Menu/SoundObjectsButton\nwait 1\n");
  const engine::Vec2 figure{240 - 40, 510};
  pressAt(figure);
  ASSERT_NE(log.find("PickingManger.Pick"), std::string::npos) << "without a panel the figure is picked\n" << log;
  log.clear();
  panelNamed(world, "LoginPanel").Show(0);
  frames(40);
  pressAt(figure);
  EXPECT_EQ(log.find("PickingManger.Pick"), std::string::npos) << log;
}

#define LOGIN "Platform/Canvas/LoginPanel/PanelLoginPanel/"

engine::canvas::InputField& field(engine::World& w, const std::string& path) {
  return *w.find(path)->getComponent<engine::canvas::InputField>();
}

TEST_F(PanelInput, TabGoesFromTheNameToThePasswordAndReturnLogsInOnceBothAreFilled) {
  panelNamed(world, "LoginPanel").Show(0);
  frames(40);
  auto& name = field(world, LOGIN "UserName");
  auto& password = field(world, LOGIN "Password");
  auto* alert = world.findIncludingInactive("Platform/Canvas/AlertPanel");

  drive("type " LOGIN "UserName ana\nkey Return\nframes 40\n");
  EXPECT_FALSE(alert->activeSelf()) << "the log-in button is not interactable without a password";
  drive("click " LOGIN "UserName\nkey Tab\n");
  EXPECT_TRUE(password.isFocused());
  engine::Input::queueText("pw1");
  frames(1);
  EXPECT_EQ(name.text(), "ana");
  EXPECT_EQ(password.text(), "pw1");
  EXPECT_EQ(password.textComponent->text, "***");
  drive("key Shift+Tab\n");
  EXPECT_TRUE(name.isFocused());
  drive("key Return\nframes 5\n");
  EXPECT_TRUE(alert->activeSelf()) << "Return pressed the log-in button";
}

TEST_F(PanelInput, EscapeClosesTheTopPanelWhereItHasACloseButton) {
  // The log-in panel hides its close button while it is up.
  const std::pair<const char*, bool> cases[] = {{"LoginPanel", false},
                                                {"RegisterPanel", true},
                                                {"PasswordResetPanel", true},
                                                {"UserDeletePanel", true},
                                                {"TermsAndPrivacyPanel", true},
                                                {"TrophiesPanel", true},
                                                {"GameRecommendationsPanel", true},
                                                {"ActiveSessionPanel", false},
                                                {"VersionUpdatePanel", false},
                                                {"PasswordResetMethod1Panel", false},
                                                {"AlertPanel", false}};
  for (auto [name, closes] : cases) {
    SCOPED_TRACE(name);
    PanelBase& panel = panelNamed(world, name);
    panel.Show(0);
    frames(40);
    drive("key Escape\nwait 1\n");
    EXPECT_EQ(panel.object().activeSelf(), !closes);
    ASSERT_TRUE(menuIsThere(world));
    panel.Hide();
    frames(40);
  }
  // Over the deletion panel its confirmation is the top one: Escape cancels only that.
  PanelBase& deletion = panelNamed(world, "UserDeletePanel");
  PanelBase& confirmation = panelNamed(world, "AlertDeletePanel");
  deletion.Show(0);
  confirmation.Show(0);
  frames(40);
  drive("key Escape\nwait 1\n");
  EXPECT_FALSE(confirmation.object().activeSelf());
  EXPECT_TRUE(deletion.object().activeSelf());
}

TEST_F(PanelInput, EscapeInAPlaySceneClosesTheOpenPanelBeforeItLeavesTheScene) {
  drive("click Menu/SoundObjectsButton\nwait 1\n");
  PanelBase& panel = panelNamed(world, "GameRecommendationsPanel");
  panel.Show(0);
  frames(40);
  drive("key Escape\nwait 1\n");
  EXPECT_FALSE(panel.object().activeSelf());
  EXPECT_FALSE(menuIsThere(world)) << "the sound-object scene stays";
  drive("key Escape\nwait 1\n");
  EXPECT_TRUE(menuIsThere(world));
}

}  // namespace
