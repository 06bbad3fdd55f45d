/*
 * Drives the parents' corner of the running app as a parent would: hold the menu's button, answer
 * the gate's multiplication, then work the volume, language and account controls. The fixture owns
 * the world; openCorner() must start from the menu and leaves the corner open for the checks that
 * follow. stop() and start() rebuild the world over the same data folder, so a setting that
 * survives them was stored. Panels are therefore looked up afresh through the world at each use.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "accounts/LoginPanel.h"
#include "accounts/UserDeletePanel.h"
#include "app/ParentsCornerPanel.h"
#include "app/PressAndHold.h"
#include "engine/audio/Mixer.h"
#include "engine/canvas/EventDispatcher.h"
#include "localization/LanguageCode.h"
#include "localization/QertoLanguage.h"
#include "tests/app/ParentsFixture.h"

namespace {

using app::ParentsCornerPanel;
using parentstest::ParentsFixture;
using Qerto::Framework::Localization::LanguageCode;
using Qerto::Framework::Localization::QertoLanguage;

class ParentsCorner : public ParentsFixture {
 protected:
  // The flag has to let inactive objects be found too, since cornerShown() also asks about a
  // closed corner. front() needs a loaded scene with the panel in it.
  ParentsCornerPanel& corner() { return *world->findObjectsOfType<ParentsCornerPanel>(true).front(); }
  bool cornerShown() { return corner().object().activeSelf(); }
  // Through the menu's hold button and the gate, as a parent gets there.
  void openCorner() {
    auto holds = world->findObjectsOfType<app::PressAndHold>(true);
    ASSERT_EQ(holds.size(), 1u) << "scene " << world->currentScene();
    auto* hold = holds.front();
    hold->onPointerDown({});
    // The button wants two seconds of holding: 2.2 clears that, the 1.5 of the tap test below does
    // not.
    drive("wait 2.2\n");
    hold->onPointerUp({});
    ASSERT_TRUE(gate().isAsking());
    drive("wait 1\n");
    type(answer());
    drive("wait 1\n");
    ASSERT_TRUE(cornerShown());
  }
  // Choice 0 stands for the device's own language, so a shipped language sits one above its index:
  // index 2 gives choice 3.
  int languageChoice(const std::string& code) {
    const auto shipped = QertoLanguage::GetLanguages();
    for (size_t i = 0; i < shipped.size(); ++i)
      if (shipped[i] == code) return static_cast<int>(i) + 1;
    ADD_FAILURE() << code << " does not ship";
    return 0;
  }
};

TEST_F(ParentsCorner, ATapOnTheButtonDoesNothingAHoldAsksTheGate) {
  auto holds = world->findObjectsOfType<app::PressAndHold>(true);
  ASSERT_EQ(holds.size(), 1u) << "scene " << world->currentScene();
  auto* hold = holds.front();
  hold->onPointerDown({});
  drive("wait 1.5\n");
  hold->onPointerUp({});
  drive("wait 1\n");
  EXPECT_FALSE(gate().isAsking()) << "let go before two seconds";
  drive("click ParentsCornerCanvas/ParentsCornerButton\nwait 3\n");
  EXPECT_FALSE(gate().isAsking()) << "a click";
  openCorner();
  corner().Close();
  drive("wait 1\n");
  EXPECT_FALSE(cornerShown());

  ParentsCornerPanel::Open();
  drive("wait 1\n");
  gate().Close();
  drive("wait 1\n");
  EXPECT_FALSE(cornerShown()) << "a closed gate keeps the corner shut";
}

TEST_F(ParentsCorner, VolumeAndMuteReachTheMixerAndOutliveARestart) {
  openCorner();
  // Three presses of a tenth each take full volume to 0.7; the tolerance below absorbs the float
  // rounding of the steps.
  drive("click " CORNER "VolumeDown\nclick " CORNER "VolumeDown\nclick " CORNER
        "VolumeDown\n"
        "toggle " CORNER "Mute on\nframes 2\n");
  EXPECT_NEAR(engine::Mixer::of(*world).volume(), 0.7f, 1e-4);
  EXPECT_TRUE(engine::Mixer::of(*world).muted());
  EXPECT_EQ(corner().volumeText->text, "70 %");

  stop();
  start();
  EXPECT_NEAR(engine::Mixer::of(*world).volume(), 0.7f, 1e-4);
  EXPECT_TRUE(engine::Mixer::of(*world).muted());
  openCorner();
  EXPECT_TRUE(corner().muteToggle->isOn());
  drive("toggle " CORNER "Mute off\nframes 2\n");
  // Three presses would do from 0.7; the other nine push against the top, which must hold at 1.0.
  for (int i = 0; i < 12; ++i) drive("click " CORNER "VolumeUp\n");
  EXPECT_FALSE(engine::Mixer::of(*world).muted());
  EXPECT_FLOAT_EQ(engine::Mixer::of(*world).volume(), 1.0f) << "the volume stops at full";
}

TEST_F(ParentsCorner, AChosenLanguageOverridesTheDevicesAtTheNextStartUntilTheDevicesIsChosenAgain) {
  stop();
  start(true, "fr_FR.UTF-8");
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::FR);
  openCorner();
  corner().ChooseLanguage(languageChoice("ES"));
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::ES) << "switched at once";

  stop();
  // The locale is passed again because start() defaults to en_US, which would change the device as
  // well as restart the app.
  start(true, "fr_FR.UTF-8");
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::ES);
  EXPECT_EQ(QertoLanguage::Get("CORNER_TITLE", "PARENTS"), "Rinc\u00f3n de los padres");

  openCorner();
  drive("click " CORNER "Language0\nframes 2\n");
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::FR) << "the device's again";
  stop();
  start(true, "fr_FR.UTF-8");
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::FR);
}

TEST_F(ParentsCorner, AccountActionsOpenTheLogInAndDeletionPanels) {
  openCorner();
  drive("click " CORNER "LoginButton\nwait 1.5\n");
  EXPECT_FALSE(cornerShown());
  EXPECT_TRUE(ui().loginPanel->object().activeSelf());
  // Open() skips the hold but not the gate, which asks again; answer() reads the question now on
  // screen.
  ParentsCornerPanel::Open();
  drive("wait 1\n");
  type(answer());
  drive("wait 1\nclick " CORNER "DeleteAccountButton\nwait 1.5\n");
  EXPECT_FALSE(cornerShown());
  EXPECT_TRUE(ui().deleteUserPanel->object().activeSelf());
}

TEST_F(ParentsCorner, TabReachesEveryControlAndEscapeClosesTheCorner) {
  openCorner();
  const int languages = static_cast<int>(QertoLanguage::GetLanguages().size()) + 1;
  std::set<std::string> reached;
  // Two full rounds of Tab, for instance 18 presses for 3 language choices and the 6 other
  // controls, so focus that strays out of the corner also ends up in the set.
  for (int i = 0; i < 2 * (languages + 6); ++i) {
    drive("key Tab\n");
    auto* focused = engine::canvas::EventDispatcher::current()->focused();
    ASSERT_TRUE(focused);
    reached.insert(focused->path());
  }
  std::set<std::string> controls;
  for (const char* name : {"VolumeDown", "VolumeUp", "Mute", "LoginButton", "DeleteAccountButton", "CloseButton"})
    controls.insert(std::string(CORNER) + name);
  for (int i = 0; i < languages; ++i) controls.insert(std::string(CORNER) + "Language" + std::to_string(i));
  EXPECT_EQ(reached, controls) << "every control of the corner, and nothing behind it";

  // Space works the focused control, as a tap.
  while (engine::canvas::EventDispatcher::current()->focused()->name() != "Mute") drive("key Tab\n");
  drive("key Space\nframes 2\n");
  EXPECT_TRUE(engine::Mixer::of(*world).muted());

  drive("key Escape\nwait 1\n");
  EXPECT_FALSE(cornerShown());
  EXPECT_FALSE(gate().isAsking()) << "closing the corner asks nothing";
}

}  // namespace
