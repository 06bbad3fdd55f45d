/*
 * Follows the deletion of an account from the typed name and password, through the confirmation
 * dialog, to the reply and the return to the log-in panel. The fixture makes ann, id 42, both the
 * current player and the stored session, so the tests can tell whether an outcome cleared or kept
 * them. deleteAccount walks the common path up to the accepted dialog. After it the tests wait for
 * the alert's type to change, then step game time to just before and just after each delay.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

// Eight characters long, which is why the masked field must show eight stars. The tests also
// search the log for this exact text, so it should be a string that nothing else would print.
constexpr const char* kDeletePassword = "del-Pw9#";
// Compared later as a whole string, so a kept session means one that is unchanged to the last
// character.
constexpr const char* kAnnSession =
    R"({"playerData":{"id":"42","username":"ann","password":"","avatar":null,"edad":null,"status":null},)"
    R"("date_lastLogin":"2019-03-07 09:05:00"})";

// The deletion panel opened from the log-in panel, with ann logged in on this device.
class UserDeletePanelTest : public AccountsWorld {
 protected:
  UserDeletePanelTest() {
    VumApp::SetPlayerData(std::make_shared<VumApp::PlayerData>("42", "ann"));
    VumAppPluginBridge::SetLoggedUserInfo(kAnnSession);
    // Filled in so that a later test can see that the log-in inputs survive a deletion.
    login->userNameField->setText("ann");
    open(*deletion);
  }

  // Types the account, asks to delete it and accepts the confirmation.
  void deleteAccount(const std::string& user = "ann") {
    type(*deletion->userNameField, user);
    type(*deletion->passwordField, kDeletePassword);
    tap(*deletion->deleteButton);
    // Long enough for the half second before the dialog and for its pop-in.
    world().runFor(1.1);
    // A failed ASSERT leaves only this helper; the calling test goes on and then fails at its own
    // wait.
    ASSERT_TRUE(shown(confirmation));
    tap(*acceptButton);
  }
};

TEST_F(UserDeletePanelTest, DeletingAsksForConfirmationFirstAndSendsTheAccount) {
  EXPECT_TRUE(deletion->closeButton->object().activeSelf()) << "the deletion panel always offers closing";
  EXPECT_FALSE(deletion->deleteButton->interactable);
  type(*deletion->userNameField, "ann");
  // A name alone is not enough: the button needs both fields.
  EXPECT_FALSE(deletion->deleteButton->interactable);
  type(*deletion->passwordField, kDeletePassword);
  EXPECT_TRUE(deletion->deleteButton->interactable);
  EXPECT_EQ(deletion->passwordField->displayText(), "********");

  // With no reply ever coming, the progress alert stays up while the checks below look at it.
  server.reply(API + "/user/delete", ScriptedReply::never());
  tap(*deletion->deleteButton);
  world().runFor(0.45);
  EXPECT_FALSE(shown(confirmation)) << "the dialog comes after half a second";
  world().runFor(0.7);
  EXPECT_TRUE(shown(confirmation));
  EXPECT_EQ(server.requestCount(), 0u) << "nothing is sent before the user accepts";

  tap(*acceptButton);
  EXPECT_EQ(alert->curretAlertType, EAlertType::Progress);
  EXPECT_EQ(alertText(), "Deleting the account...");
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(API + "/user/delete").size() == 1; }));
  // Compares the whole form, so an extra field would fail as well as a wrong one.
  EXPECT_EQ(server.requestsTo(API + "/user/delete")[0].form(), (Fields{{"us", "ann"}, {"ps", kDeletePassword}}));
  world().runFor(0.6);
  EXPECT_TRUE(hidden(confirmation));
  EXPECT_FALSE(logMentions(kDeletePassword));
}

TEST_F(UserDeletePanelTest, ASuccessfulDeletionForgetsThePlayerAndReturnsToTheLogInAfterHalfASecond) {
  // The id in the reply, 42, is that of the player logged in here, so this device's player and
  // session go too. The test with id 77 is the opposite case.
  server.reply(API + "/user/delete",
               {200, R"({"s":200,"m":"DELETE_USER_OK","player_data":{"id":"42","username":"ann"}})"});
  deleteAccount();
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Success; }));
  EXPECT_EQ(alertText(), "The account has been deleted.");
  // The deleted account is neither the current player nor the device's active session.
  EXPECT_EQ(VumApp::playerData()->id, "0");
  EXPECT_EQ(storedSession(), "");
  EXPECT_TRUE(deletion->internetAvailable);

  // Time is counted from the reply: nothing at 0.45 s, the log-in panel up by 1.15 s, the alert
  // gone by 2.65 s.
  world().runFor(0.45);
  EXPECT_FALSE(login->object().transform().localScale().x > 0) << "the log-in panel waits half a second";
  world().runFor(0.7);
  EXPECT_TRUE(shown(login));
  EXPECT_TRUE(hidden(deletion));
  EXPECT_EQ(login->userNameField->text(), "ann") << "the log-in inputs are kept";
  world().runFor(1.5);  // the alert goes 2 s after the reply, with its pop-out
  EXPECT_FALSE(alertUp());
  EXPECT_FALSE(VumApp::isInitialized()) << "hiding the deletion panel starts nothing";
  EXPECT_FALSE(logMentions(kDeletePassword));
}

TEST_F(UserDeletePanelTest, DeletingAnotherAccountKeepsThisDevicesPlayerAndSession) {
  // The reply names id 77 while player 42 is logged in, so the deletion succeeds but must touch
  // nothing stored here.
  server.reply(API + "/user/delete",
               {200, R"({"s":200,"m":"DELETE_USER_OK","player_data":{"id":"77","username":"zed"}})"});
  deleteAccount("zed");
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Success; }));
  EXPECT_EQ(VumApp::playerData()->id, "42");
  EXPECT_EQ(storedSession(), kAnnSession);
}

TEST_F(UserDeletePanelTest, AFailedDeletionShowsTheMessageAndStays) {
  // The HTTP status is 200 even for a refusal; only the "s":203 in the body tells it from a
  // success.
  server.reply(API + "/user/delete",
               {200, R"({"s":203,"m":"ERROR_WRONG_USER_PASSWORD","player_data":{"id":"42","username":"ann"}})"});
  deleteAccount();
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
  EXPECT_EQ(alertText(), "The user name or password is not right. Try again!");
  EXPECT_TRUE(log().contains("ERROR_WRONG_USER_PASSWORD"));
  EXPECT_TRUE(log().contains("Unsuccesfull login: ERROR_WRONG_USER_PASSWORD"));
  // Longer than the alert and its pop-out last, so a return to the log-in panel would show by now.
  world().runFor(2.5);
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(shown(deletion));
  EXPECT_TRUE(deletion->deleteButton->isInteractable());
  EXPECT_FALSE(login->object().activeSelf());
  EXPECT_EQ(VumApp::playerData()->id, "42") << "a refused deletion changes no player";
  EXPECT_EQ(storedSession(), kAnnSession);
}

TEST_F(UserDeletePanelTest, NoReplyShowsNoConnectionAndReturnsToTheLogInAfterTheReadingDelay) {
  // Only the accepted dialog sends a request, so the steps in deleteAccount work offline as well.
  configure(false, false);
  deleteAccount();
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
  EXPECT_EQ(alertText(), "No internet connection. Please try again later.");
  // Just short of the 2 s reading delay. The next 1.2 s make 3.1 s, past the log-in panel's start
  // at 2.5 s and its pop-in.
  world().runFor(1.9);
  EXPECT_TRUE(shown(deletion));
  world().runFor(1.2);  // the close at 2 s, the log-in panel half a second later
  EXPECT_TRUE(hidden(deletion));
  EXPECT_TRUE(shown(login));
  EXPECT_EQ(VumApp::playerData()->id, "42");
  EXPECT_FALSE(VumApp::isInitialized());
}

}  // namespace
}  // namespace accounts_testing
