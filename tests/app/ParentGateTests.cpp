/*
 * Drives the ways out of the app (store links, legal pages, the launch of another app) through the
 * parent gate and checks what really gets opened. A table pairs each way with the one address or
 * package it should open, and most tests loop over it: clear the records, take the way out, answer
 * or close the gate, then compare the records. Addresses and app launches are recorded separately
 * by the emulated device, and the fixture merges them into one list. Those records last from one
 * way to the next within a test, so they have to be cleared before each.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accounts/LoginPanel.h"
#include "accounts/TermsAndPrivacyPanel.h"
#include "engine/core/Input.h"
#include "engine/device/AndroidEmulation.h"
#include "platform/VersionUpdatePanel.h"
#include "recommendations/GameRecommendationsReceived.h"
#include "recommendations/PluginWrapper.h"
#include "tests/app/ParentsFixture.h"

namespace {

using engine::device::AndroidEmulation;
using engine::device::Device;
using parentstest::ParentsFixture;

// Every way out of the app, and what it would open: an address, or the package of an app.
struct WayOut {
  const char* name;
  std::function<void(Qerto::Framework::UI::VumAppUI&)> take;
  // The exact string expected in opened(): the address for a link, the package name for an app
  // launch.
  const char* opens;
};

// Each entry sets its own target before using it, so no entry depends on server data or on another
// having run first.
const std::vector<WayOut>& waysOut() {
  static const std::vector<WayOut> ways{
      {"update prompt's store button",
       [](auto& ui) {
         ui.versionUpdatePanel->getLink("https://store.example/vumplay");
         ui.versionUpdatePanel->openStore();
       },
       "https://store.example/vumplay"},
      {"recommended app's store link",
       [](auto& ui) {
         ui.gameRecommendationsReceived->downloadLink[0] = "https://store.example/piano";
         ui.gameRecommendationsReceived->OpenLink(0);
       },
       "https://store.example/piano"},
      {"full terms",
       [](auto& ui) {
         ui.privacyPolicyPanel->termsConditions = "https://site.example/terms";
         ui.privacyPolicyPanel->ShowTermsConditions();
       },
       "https://site.example/terms"},
      {"full privacy notice",
       [](auto& ui) {
         ui.privacyPolicyPanel->noticePrivacy = "https://site.example/privacy";
         ui.privacyPolicyPanel->ShowNoticePrivacy();
       },
       "https://site.example/privacy"},
      {"installed app",
       [](auto& ui) {
         // The lambda's parameter is auto, which makes this a dependent call: without the template
         // keyword the < would parse as less-than.
         auto* wrapper = ui.gameRecommendationsReceived->object().template getComponent<PluginWrapper>();
         // Has to equal the package in the piano.json that SetUp writes, since that is the app
         // installed on the emulated device.
         wrapper->downloadLink[0] = "mx.qerto.vumpiano";
         wrapper->ShowApps(0);
       },
       "mx.qerto.vumpiano"},
  };
  return ways;
}

class ParentGate : public ParentsFixture {
 protected:
  void SetUp() override {
    ParentsFixture::SetUp();
    // An ofstream does not create folders, so this comes first. The stream below is a temporary,
    // closed at the end of its statement, so the file is complete before the folder is handed
    // over.
    std::filesystem::create_directories(temp / "apps");
    std::ofstream(temp / "apps" / "piano.json")
        << R"({"label": "Vum Piano", "package": "mx.qerto.vumpiano", "command": ["run-piano"]})";
    AndroidEmulation::setAppsFolder(temp / "apps");
  }

  // Addresses come first, then packages. Tests compare the whole list with a single entry, so a
  // second opening of the same target fails too.
  std::vector<std::string> opened() {
    std::vector<std::string> all = Device::openedAddresses();
    for (auto& launch : AndroidEmulation::launches()) all.push_back(launch.packageName);
    return all;
  }
  void clearOpened() {
    Device::clearOpenedAddresses();
    AndroidEmulation::clearLaunches();
  }
  bool gateShown() { return gate().object().activeSelf() && gate().isAsking(); }
};

TEST_F(ParentGate, EveryWayOutOpensOnlyOnceTheQuestionIsAnsweredRight) {
  for (const auto& way : waysOut()) {
    SCOPED_TRACE(way.name);
    clearOpened();
    way.take(ui());
    drive("wait 1\n");
    ASSERT_TRUE(gateShown());
    EXPECT_TRUE(opened().empty()) << "nothing before the answer";
    type(answer());
    EXPECT_EQ(opened(), std::vector<std::string>{way.opens});
    drive("wait 1\n");
    EXPECT_FALSE(gate().object().activeSelf()) << "the gate goes away after a right answer";
  }
}

TEST_F(ParentGate, ClosedOrFailedOpensNothingAndReturnsToWhereTheChildWas) {
  for (const auto& way : waysOut()) {
    SCOPED_TRACE(way.name);
    clearOpened();
    way.take(ui());
    drive("wait 1\nclick " GATE "CloseButton\nwait 1\n");
    EXPECT_FALSE(gate().object().activeSelf());
    EXPECT_TRUE(opened().empty()) << "closed";

    way.take(ui());
    drive("wait 1\n");
    // Each round types the right answer plus one, for example 57 for 7 × 8. All rounds but the
    // last must bring a different question; the last closes the gate, so there is no new one to
    // compare.
    for (int wrong = 1; wrong <= Qerto::Framework::UI::ParentGatePanel::MAX_WRONG_ANSWERS; ++wrong) {
      ASSERT_TRUE(gateShown()) << "wrong answer " << wrong;
      const std::string before = question();
      type(answer() + 1);
      if (wrong < Qerto::Framework::UI::ParentGatePanel::MAX_WRONG_ANSWERS) {
        EXPECT_NE(question(), before) << "a fresh question after a wrong answer";
      }
    }
    drive("wait 1\n");
    EXPECT_FALSE(gate().object().activeSelf()) << "three wrong answers close the gate";
    EXPECT_TRUE(opened().empty()) << "failed";
  }
}

TEST_F(ParentGate, OffEveryWayOutOpensAtOnceWithoutAQuestion) {
  engine::device::ParentGate::setRequired(false);
  for (const auto& way : waysOut()) {
    SCOPED_TRACE(way.name);
    clearOpened();
    way.take(ui());
    // Checked with no frames run in between: with the gate off, the opening happens within the
    // call itself.
    EXPECT_EQ(opened(), std::vector<std::string>{way.opens});
    EXPECT_FALSE(gate().object().activeSelf());
  }
}

TEST_F(ParentGate, QuestionsNeverRepeatAndTheAnswerIsNeverShown) {
  int lastAnswer = 0;
  for (int i = 0; i < 60; ++i) {
    // From the second round on, this arrives while the previous question is still unanswered and
    // replaces it.
    Device::openAddress("https://store.example/" + std::to_string(i));
    const int product = answer();
    EXPECT_NE(product, lastAnswer) << "question " << i << ": " << question();
    lastAnswer = product;
    // Searches for the product as text, so 7 × 8 must not contain "56" anywhere.
    EXPECT_EQ(question().find(std::to_string(product)), std::string::npos) << question();
    EXPECT_EQ(gate().answerText->text, "_") << "nothing typed yet";
    // A wrong answer brings the next question as well.
    if (i % 2 == 0) {
      drive("wait 1\n");
      type(product + 1);
      EXPECT_NE(answer(), lastAnswer) << question();
      // Keeps the question now on display as the one the next round has to differ from.
      lastAnswer = answer();
    }
  }
  EXPECT_TRUE(Device::openedAddresses().empty()) << "a way out asked again answers the earlier one with no";
}

// A grown-up at a keyboard: digits typed, Backspace, Return to answer; Escape closes.
TEST_F(ParentGate, TheKeyboardAnswersOrClosesTheGate) {
  // Over the log-in panel, whose name field still has the focus.
  ui().loginPanel->Show(0);
  drive("wait 1\ntype Platform/Canvas/LoginPanel/PanelLoginPanel/UserName ana\n");
  Device::openAddress("https://store.example/keys");
  drive("wait 1\n");
  // One digit too many, so that Backspace has something to remove: for 56 the text goes from "567"
  // back to "56".
  engine::Input::queueText(std::to_string(answer()) + "7");
  drive("frames 1\n");
  EXPECT_EQ(gate().answerText->text, std::to_string(answer()) + "7");
  drive("key Backspace\n");
  EXPECT_EQ(gate().answerText->text, std::to_string(answer()));
  EXPECT_EQ(ui().loginPanel->userNameField->text(), "ana") << "the field under the gate takes no keys";
  EXPECT_TRUE(opened().empty());
  drive("key Return\nwait 1\n");
  EXPECT_EQ(opened(), std::vector<std::string>{"https://store.example/keys"});
  EXPECT_FALSE(gate().object().activeSelf());

  for (const char* key : {"Escape", "Back"}) {
    SCOPED_TRACE(key);
    clearOpened();
    Device::openAddress("https://store.example/closed");
    drive("wait 1\n");
    // With the right answer already typed, a closing key that also confirmed would open the
    // address and fail the check below.
    engine::Input::queueText(std::to_string(answer()));
    drive(std::string("frames 1\nkey ") + key + "\nwait 1\n");
    EXPECT_FALSE(gate().object().activeSelf());
    EXPECT_TRUE(opened().empty()) << "closed with the right answer typed but not confirmed";
  }
}

TEST_F(ParentGate, WithoutItsPanelARequiredGateOpensNothing) {
  // The gate stays required here, so a missing panel has to block the way out, not let it through
  // unasked.
  ui().parentGatePanel = nullptr;
  for (const auto& way : waysOut()) {
    clearOpened();
    way.take(ui());
    EXPECT_TRUE(opened().empty()) << way.name;
  }
}

}  // namespace
