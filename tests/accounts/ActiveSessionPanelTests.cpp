/*
 * Checks what follows when the player of a stored session is confirmed or denied, with and without
 * a connection. The parameterised test stores a session, opens the panel, taps an answer and
 * compares the player, the start, the credential and the login panel with its row. The others
 * cover a session that cannot be read and a second showing. The session has to be stored before
 * the panel opens, since showing the panel is what reads it.
 */
#include <gtest/gtest.h>

#include "platform/PlayerCredentials.h"
#include "platform/VumEndpoints.h"
#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

using Qerto::Framework::Managers::PlayerCredentials;
namespace VumEndpoints = Qerto::Framework::Managers::VumEndpoints;

// Id "5" differs from the default player's "0", so the current id tells which answer was taken.
constexpr const char* kSession =
    R"({"playerData":{"id":"5","username":"Bea","password":"","avatar":"owl","edad":"6","status":"1"},)"
    R"("date_lastLogin":"2019-03-07 09:05:00","credential":"c0ffee42"})";

// Inputs first, then the expected result. Only denying online leads to the login panel; denying
// offline starts at once as player "0".
struct Answer {
  const char* name;
  bool confirm;
  bool online;
  const char* player;  // current player afterwards
  bool startsAtOnce;   // the platform comes up (online through the trophies request)
  bool opensLogin;
};

class ActiveSessionAnswerTest : public AccountsWorld, public testing::WithParamInterface<Answer> {};

TEST_P(ActiveSessionAnswerTest, TheAnswerAndTheConnectionDecideWhoPlaysAndHow) {
  const Answer& a = GetParam();
  VumAppPluginBridge::SetLoggedUserInfo(kSession);
  // The API stays reachable in the offline rows too, so a missing trophies request there follows
  // from the site check and not from a dead API.
  configure(true, a.online);
  server.reply(API + "/game/trophies", {200, R"({"s":0,"m":"","trophies":0})"});
  open(*active);
  EXPECT_EQ(active->userNameLabel->text, "Bea");

  tap(a.confirm ? *confirmButton : *denyButton);
  // Both buttons are pressed again, the opposite answer included: neither tap may start another
  // check or change the outcome.
  tap(*confirmButton);
  tap(*denyButton);
  ASSERT_TRUE(runUntil([&] { return hidden(active); }));
  // Counted before the start, whose sessions flush probes the site again.
  EXPECT_EQ(site.requestsTo("/").size(), a.online ? 1u : 0u) << "one check: the buttons block after the first press";
  if (a.startsAtOnce)
    ASSERT_TRUE(runUntil([] { return VumApp::isInitialized(); }));
  else
    ASSERT_TRUE(runUntil([&] { return shown(login); }));
  // Gives a late effect, such as a login panel opening after the start, time to appear before the
  // checks.
  world().runFor(0.6);

  EXPECT_TRUE(hidden(active));
  EXPECT_EQ(VumApp::playerData()->id, a.player);
  EXPECT_EQ(VumApp::internetAvailable, a.online);
  EXPECT_EQ(VumApp::isInitialized(), a.startsAtOnce);
  if (a.startsAtOnce) {
    EXPECT_EQ(VumApp::currentGameSesion->player_id, a.player);
  }
  auto trophies = server.requestsTo(API + "/game/trophies");
  EXPECT_EQ(trophies.size(), a.startsAtOnce && a.online ? 1u : 0u);
  // A confirmed player takes the session's credential along: its requests can prove the player.
  EXPECT_EQ(PlayerCredentials::Of("5"), a.confirm ? std::optional<std::string>("c0ffee42") : std::nullopt);
  // The loop also passes with no requests at all, so the count above is what proves that one was
  // sent.
  for (const auto& request : trophies)
    EXPECT_EQ(request.header(std::string(VumEndpoints::PLAYER_CREDENTIAL_HEADER)), "c0ffee42");
  EXPECT_EQ(shown(login), a.opensLogin);
  EXPECT_EQ(panelL->activeSelf(), a.opensLogin);
  EXPECT_EQ(storedSession(), kSession) << "neither answer touches the stored session";
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, ActiveSessionAnswerTest,
                         testing::Values(Answer{"ConfirmOnline", true, true, "5", true, false},
                                         Answer{"ConfirmOffline", true, false, "5", true, false},
                                         Answer{"DenyOnline", false, true, "0", false, true},
                                         Answer{"DenyOffline", false, false, "0", true, false}),
                         [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

class ActiveSessionPanelTest : public AccountsWorld {};

TEST_F(ActiveSessionPanelTest, AnUnreadableSessionOffersNoPlayerAndConfirmingStartsWithTheDefault) {
  VumAppPluginBridge::SetLoggedUserInfo("{\"playerData\": [1, 2");
  // A marker text tells a label that was left alone from one that was cleared.
  active->userNameLabel->text = "Someone";
  server.reply(API + "/game/trophies", {200, R"({"s":0,"m":"","trophies":0})"});
  open(*active);
  EXPECT_EQ(active->userNameLabel->text, "Someone") << "the label keeps its text";
  EXPECT_FALSE(active->playerData);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "The stored active session cannot be read"));
  EXPECT_TRUE(confirmButton->isInteractable());

  tap(*confirmButton);
  ASSERT_TRUE(runUntil([] { return VumApp::isInitialized(); }));
  EXPECT_EQ(VumApp::playerData()->id, "0");
  EXPECT_EQ(VumApp::currentGameSesion->player_id, "0");
}

TEST_F(ActiveSessionPanelTest, ShowingAgainReadsTheSessionAfreshAndGivesTheButtonsBack) {
  VumAppPluginBridge::SetLoggedUserInfo(kSession);
  open(*active);
  tap(*denyButton);
  ASSERT_TRUE(runUntil([&] { return shown(login); }));
  // The answer leaves the group blocked even after the panel has gone, so the next showing has to
  // unblock it.
  EXPECT_FALSE(active->object().getComponent<engine::canvas::InteractionGroup>()->interactable);
  VumAppPluginBridge::SetLoggedUserInfo(
      R"({"playerData":{"id":"8","username":"Cai"},"date_lastLogin":"2020-01-01 10:00:00"})");
  login->Hide();
  open(*active);
  EXPECT_EQ(active->userNameLabel->text, "Cai");
  EXPECT_TRUE(confirmButton->isInteractable());
}

}  // namespace
}  // namespace accounts_testing
