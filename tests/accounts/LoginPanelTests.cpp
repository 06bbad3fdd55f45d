/*
 * Checks the log-in panel against a scripted server: what the button needs, what a log-in sends
 * and stores, and which panel comes next. Each test begins with the panel open and drives it
 * through typed text, taps and simulated time. A reply is scripted before the tap, then the world
 * is run until the shared alert changes kind, because the alert shows the outcome. Many times are
 * picked just before and just after an expected change, so a delay that moves either way fails the
 * test.
 */
#include <gtest/gtest.h>

#include "framework/QertoSerialization.h"
#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

constexpr const char* kLoginPassword = "pw-7Qx!";

class LoginPanelTest : public AccountsWorld {
 protected:
  LoginPanelTest() {
    VumApp::internetAvailable = true;  // the start-up found the connection and opened the panel
    open(*login);
  }

  // Both inputs must be empty beforehand, which is why a test that logs in more than once clears
  // them between rounds. The tap acts only if the typing has enabled the button.
  void logIn(const std::string& user = "ann", const std::string& password = kLoginPassword) {
    type(*login->userNameField, user);
    type(*login->passwordField, password);
    tap(*login->loginButton);
  }
};

TEST_F(LoginPanelTest, TheButtonActsOnlyWithBothInputsFilledAndThePasswordIsMasked) {
  EXPECT_FALSE(login->closeButton->object().activeSelf()) << "the log-in panel never offers closing";
  EXPECT_FALSE(login->loginButton->interactable);
  type(*login->userNameField, "ann");
  EXPECT_FALSE(login->loginButton->interactable);
  // Tapped while the password is still missing; the request count at the end of the test shows
  // whether this sent anything.
  tap(*login->loginButton);
  type(*login->passwordField, "pw");
  EXPECT_TRUE(login->loginButton->interactable);
  EXPECT_EQ(login->passwordField->displayText(), "**");
  dispatcher->pressKey(engine::Key::Backspace);
  dispatcher->pressKey(engine::Key::Backspace);
  EXPECT_FALSE(login->loginButton->interactable) << "emptied again";
  world().runFor(0.5);
  EXPECT_EQ(server.requestCount(), 0u) << "the disabled button sent nothing";
  EXPECT_FALSE(alertUp());
}

TEST_F(LoginPanelTest, ASuccessfulLogInGoesThroughTheTrophiesToAnOnlineStartWithThePlayer) {
  // The reply carries a password of its own, different from the typed one, so the storage checks
  // below can tell that neither reached the stored session.
  server.reply(API + "/user/session",
               {200, R"({"s":200,"m":"LOGIN_OK","player_data":{"id":"42","username":"ann","password":"from-server",)"
                     R"("avatar":"cat","edad":"7","status":"1"}})"});
  server.reply(API + "/game/trophies", {200, R"({"s":0,"m":"","trophies":3})"});
  logIn();
  EXPECT_TRUE(alertUp());
  EXPECT_EQ(alert->curretAlertType, EAlertType::Progress);
  EXPECT_EQ(alertText(), "Logging in...");

  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Success; }));
  EXPECT_EQ(alertText(), "Hello again! Let's play.");
  auto sent = server.requestsTo(API + "/user/session");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].form(), (Fields{{"us", "ann"}, {"ps", kLoginPassword}}));
  EXPECT_EQ(sent[0].header("X-vumvumvum-app-token"), TEST_APP_TOKEN);
  // The player is current and published before the panel hears of the reply.
  EXPECT_EQ(VumApp::playerData()->id, "42");
  // An absent password and an empty one both pass here.
  EXPECT_EQ(VumApp::playerData()->password.value_or(""), "");
  auto stored = QertoSerialization::FromJson<VumApp::LoggedUserData>(storedSession());
  ASSERT_TRUE(stored && stored->playerData);
  EXPECT_EQ(stored->playerData->username, "ann");
  EXPECT_EQ(stored->playerData->avatar, "cat");
  EXPECT_EQ(stored->playerData->password, "");
  // The time of the log-in is not fixed by the test, so just the length is compared: 19 characters
  // for a date, a blank and a time.
  EXPECT_EQ(stored->date_lastLogin->size(), std::string("2019-03-07 09:05:00").size());
  EXPECT_EQ(storedSession().find(kLoginPassword), std::string::npos);
  EXPECT_EQ(storedSession().find("from-server"), std::string::npos);

  ASSERT_TRUE(runUntil([&] { return shown(trophies); }));
  EXPECT_TRUE(hidden(login));
  EXPECT_FALSE(alertUp()) << "the alert went after its reading delay";
  auto asked = server.requestsTo(API + "/game/trophies");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].form(), (Fields{{"game_id", "7"}, {"player_id", "42"}}));
  EXPECT_EQ(trophies->trophiesAmount->text, "3");
  // The online start waits until the trophies panel is closed, so nothing is initialized yet
  // although the log-in succeeded.
  EXPECT_FALSE(VumApp::isInitialized());

  tap(*trophiesClose);
  ASSERT_TRUE(runUntil([] { return VumApp::isInitialized(); }));
  EXPECT_TRUE(VumApp::internetAvailable);
  EXPECT_EQ(VumApp::currentGameSesion->player_id, "42");
  EXPECT_FALSE(logMentions(kLoginPassword));
}

TEST_F(LoginPanelTest, AFailureCodeShowsTheRepliesMessageAndTheUserMayTryAgain) {
  struct Case {
    const char* reply;
    const char* shown;
  };
  const Case cases[] = {
      // A blocked player's record is not taken as the player.
      {R"({"s":201,"m":"ERROR_BLOCKED_USER","player_data":{"id":"42","username":"ann"}})",
       "Too many tries. Please wait a few minutes and try again."},
      {R"({"s":203,"m":"NO_SUCH_MESSAGE"})", "!NO_SUCH_MESSAGE!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    server.reply(API + "/user/session", {200, c.reply});
    logIn();
    ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
    EXPECT_EQ(alertText(), c.shown);
    // Long enough for the error's reading delay and its pop-out.
    world().runFor(2.5);
    EXPECT_FALSE(alertUp());
    EXPECT_TRUE(shown(login)) << "the panel stays for another try";
    EXPECT_TRUE(login->loginButton->isInteractable()) << "the alert gave the controls back";
    EXPECT_EQ(VumApp::playerData()->id, "0");
    EXPECT_EQ(storedSession(), "");
    EXPECT_FALSE(VumApp::isInitialized());
    login->userNameField->setText("");
    login->passwordField->setText("");
    // A kind left at Error could satisfy the next round's wait before its own reply came.
    alert->curretAlertType = EAlertType::None;
  }
  EXPECT_TRUE(log().contains("Unsuccesfull login: ERROR_BLOCKED_USER"));
  EXPECT_FALSE(logMentions(kLoginPassword));
}

TEST_F(LoginPanelTest, NoReplyShowsNoConnectionAndStartsOfflineTwoSecondsLater) {
  // The first argument decides whether the server can be reached.
  configure(false, true);
  logIn();
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
  EXPECT_EQ(alertText(), "We can't connect right now. Let's play offline!");
  world().runFor(1.9);
  EXPECT_TRUE(shown(login));
  EXPECT_FALSE(VumApp::isInitialized());
  world().runFor(0.7);  // the close at 2 s, then the panel's pop-out
  EXPECT_TRUE(hidden(login));
  EXPECT_FALSE(alertUp());
  ASSERT_TRUE(VumApp::isInitialized());
  EXPECT_FALSE(VumApp::internetAvailable);
  EXPECT_EQ(VumApp::currentGameSesion->player_id, "0");
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(logMentions(kLoginPassword));
}

TEST_F(LoginPanelTest, MovingToAnotherAccountPanelStartsNothingAndOpensItAfterHalfASecond) {
  auto& registration = bare<RegisterPanel>("RegisterPanel");
  auto& recovery = bare<PasswordResetPanel>("PasswordResetPanel");
  // The moves look for their targets through ui, so both new panels are entered there before the
  // first tap; the deletion panel comes from the fixture.
  ui->registerPanel = &registration;
  ui->resetPasswordPanel = &recovery;
  frame();
  struct Case {
    const char* name;
    engine::canvas::Button* button;
    PanelBase* target;
  };
  const Case cases[] = {{"registration", registerButton, &registration},
                        {"recovery", recoverButton, &recovery},
                        {"deletion", deleteUserButton, deletion}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    login->initialize = true;  // as a log-in that failed earlier may leave it
    tap(*c.button);
    world().runFor(0.45);
    // Any scale above zero would mean that the pop-in had begun, and just 0.45 s have passed since
    // the tap.
    EXPECT_FALSE(c.target->object().transform().localScale().x > 0) << "the next panel waits half a second";
    world().runFor(0.7);
    // By now 1.15 s have passed since the tap, which covers the half-second wait and the pop-in.
    EXPECT_TRUE(shown(c.target));
    EXPECT_TRUE(hidden(login));
    EXPECT_FALSE(login->panelLogin->activeSelf());
    EXPECT_FALSE(login->initialize);
    EXPECT_FALSE(VumApp::isInitialized()) << "hiding the log-in panel for a move starts nothing";
    // The target is put away and the log-in panel opened again so that each row begins from the
    // same screen.
    c.target->Hide();
    world().runFor(0.6);
    open(*login);
  }
  EXPECT_EQ(server.requestsTo(API + "/game/trophies").size(), 0u);
}

}  // namespace
}  // namespace accounts_testing
