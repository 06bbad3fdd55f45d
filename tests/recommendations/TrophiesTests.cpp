/*
 * Follows the trophies request from its reply to the start of the platform. A count above zero
 * opens the panel and delays initialization until the panel has hidden; zero, an unreadable reply
 * or a failed request initializes without it. The recommendations refresh comes after the trophies
 * answer, so the tests use it as the sign that the answer was handled. Each later hide initializes
 * again, which starts a new session and stores the one that was running.
 */
#include "platform/VumSaveCache.h"
#include "tests/recommendations/RecommendationsFixture.h"

namespace {

using namespace recommendations_testing;
using Qerto::Framework::Managers::VumSaveCache;

constexpr const char* TROPHIES = "/wsmobile/v1/game/trophies";
constexpr const char* RECOMMENDATIONS = "/wsmobile/v1/game/recomendations";

class Trophies : public RecommendationsWorld {
 protected:
  // Must run before the request, which takes its player_id from this data.
  void knownPlayer() { VumApp::SetPlayerData(std::make_shared<VumApp::PlayerData>("42", "Ann")); }
  static std::vector<VumApp::GameSessionData> storedSessions() {
    // A cache without a session list reads as an empty one, so sizes can be checked before
    // anything was stored.
    return VumSaveCache::sessionsCache().game_sessions.value_or(std::vector<VumApp::GameSessionData>{});
  }
  bool recommendationsAsked() const { return !api.requestsTo(RECOMMENDATIONS).empty(); }
  // Runs until the trophies request was answered and the recommendations refresh was sent.
  void runTrophies() {
    // The arrival of the trophies request alone would be too early, as its reply is still to come.
    // A test that asks repeatedly must clear the requests first, or this wait ends at once.
    ASSERT_TRUE(runUntil([&] { return !api.requestsTo(TROPHIES).empty() && recommendationsAsked(); }));
  }
};

TEST_F(Trophies, NoTrophiesInitializesAtOnceWithoutThePanel) {
  knownPlayer();
  api.reply(TROPHIES, {200, R"({"s":0,"m":"ok","trophies":0})"});
  app->getTrophies();
  // No frame has run yet, so the icon is switched on inside the call itself.
  EXPECT_TRUE(active(ui->accessIcon)) << "the access icon turns while the request runs";
  runTrophies();
  EXPECT_TRUE(VumApp::isInitialized());
  EXPECT_FALSE(VumApp::isShowingTrophies());
  EXPECT_FALSE(active(ui->accessIcon));

  auto sent = api.requestsTo(TROPHIES).front();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("X-vumvumvum-app-token"), TEST_APP_TOKEN);
  EXPECT_EQ(sent.form(), (std::vector<std::pair<std::string, std::string>>{{"game_id", "7"}, {"player_id", "42"}}));
  EXPECT_TRUE(log().contains("Sending: ----> GameID: 7, playerID: 42"));
}

TEST_F(Trophies, ACountShowsThePanelAndItsHideInitializes) {
  knownPlayer();
  // Set by hand so that the check at the end can show that neither the request nor the hide
  // changes it.
  VumApp::internetAvailable = true;
  api.reply(TROPHIES, {200, R"({"s":0,"m":"ok","trophies":3})"});
  // The panel's own entry point leads to the same trophies request as getTrophies.
  trophies->UploadTrohpies();
  runTrophies();
  runFastFor(0.6);
  EXPECT_TRUE(VumApp::isShowingTrophies());
  EXPECT_TRUE(active(trophies->panelTrophies));
  EXPECT_EQ(trophies->trophiesAmount->text, "3");
  EXPECT_EQ(trophies->trophiesToShow, 3);
  EXPECT_FALSE(VumApp::isInitialized()) << "initialization waits for the panel's hide";

  trophies->Close();
  EXPECT_FALSE(active(trophies->panelTrophies)) << "the content goes at once";
  // Close only begins the hide. Initialization follows once the frames below have let it finish.
  EXPECT_FALSE(VumApp::isInitialized());
  runFastFor(0.6);
  EXPECT_TRUE(VumApp::isInitialized());
  EXPECT_TRUE(VumApp::internetAvailable);
  EXPECT_FALSE(VumApp::isShowingTrophies());
}

TEST_F(Trophies, AFailedRequestInitializesAsBeforeAndRecommendationsFallBackOffline) {
  install("piano", "Vum Piano", "mx.qerto.vumpiano");
  // Replaces the server address, so it must come before the request. No request reaches the test
  // server after this, which is why the wait looks at the platform's state instead.
  networkDown();
  VumApp::internetAvailable = true;
  app->getTrophies();
  ASSERT_TRUE(runUntil([&] { return offline->dataCollected && VumApp::isInitialized(); }));
  EXPECT_TRUE(VumApp::internetAvailable) << "the flag is left as it was";
  EXPECT_FALSE(VumApp::isShowingTrophies());
  EXPECT_FALSE(active(ui->accessIcon));
  EXPECT_TRUE(offline->recommendationsAvailable) << "the refresh failed too and filled the offline slots";
  // One installed app fills the single-app slot rather than the row of three.
  EXPECT_TRUE(active(offline->onlyOne.go));
}

// Text that is not JSON, an empty body and a count of the wrong type log an error. The words "no
// mobile", bare or as the count, are a known answer and pass without that line.
TEST_F(Trophies, UnreadableRepliesCountAsNoTrophies) {
  struct Case {
    const char* body;
    bool wrongStringLine;
  } cases[] = {
      {"<html>Service unavailable</html>", true},
      {R"({"trophies": [1, 2]})", true},
      {"", true},
      {"no mobile", false},
      {R"({"s":0,"m":"","trophies":"no mobile"})", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The error line of an earlier case would otherwise make the quiet cases fail.
    log().clear();
    api.clearRequests();
    api.reply(TROPHIES, {200, c.body, "text/plain"});
    app->getTrophies();
    runTrophies();
    EXPECT_TRUE(VumApp::isInitialized());
    EXPECT_FALSE(VumApp::isShowingTrophies());
    EXPECT_EQ(log().contains(engine::LogLevel::Error, "Wrong string coming from the server"), c.wrongStringLine);
  }
}

TEST_F(Trophies, EveryHideOfThePanelKeepsTheSessionThatWasRunning) {
  api.reply(TROPHIES, {200, R"({"s":0,"m":"","trophies":2})"});
  app->getTrophies();
  runTrophies();
  runFastFor(0.6);
  trophies->Close();
  runFastFor(0.6);
  ASSERT_TRUE(VumApp::isInitialized());
  // Kept for comparison after the second hide. Nothing is stored yet because no session ran before
  // this one.
  auto first = VumApp::currentGameSesion;
  EXPECT_EQ(storedSessions().size(), 0u);

  // A game shows the panel again later; its hide initializes again.
  VumApp::ShowTrophies();
  runFastFor(0.6);
  EXPECT_TRUE(VumApp::isShowingTrophies());
  trophies->Close();
  runFastFor(0.6);
  // The second hide has put a new session in place, so the stored entry must be the earlier one;
  // its start date identifies it.
  EXPECT_NE(VumApp::currentGameSesion, first);
  auto stored = storedSessions();
  ASSERT_EQ(stored.size(), 1u) << "the session that ran is stored, not dropped";
  EXPECT_EQ(stored[0].date_start, first->date_start);
}

}  // namespace
