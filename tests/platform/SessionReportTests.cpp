// Flushing the sessions cache against a loopback server: the probe, the report, what a reply
// confirms, and sessions stored while a report is in flight.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"
#include "tests/platform/SaveCacheFixture.h"
#include "tests/platform/SaveNetworkFixture.h"

namespace {

using namespace platform_saves_testing;

std::string batchText(const std::vector<GameSessionData>& sessions) {
  ReportSessionsData batch;
  batch.game_sessions = sessions;
  return engine::json::write(batch);
}

const std::string REPORT = SaveNetworkTest::API("/game/reportsessions");

using SessionReport = SaveNetworkTest;

TEST_F(SessionReport, AFlushWithTheNetworkDownSendsNothingAndHidesTheAccessIcon) {
  knownPlayer("42");
  auto a = session("42", "2026-12-23 09:00:00");
  VumSaveCache::SaveGameSession(a);
  networkDown();

  VumSaveCache::FlushCache();
  EXPECT_TRUE(accessIconShown());
  ASSERT_TRUE(runUntilFlushed());

  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(accessIconShown());
  EXPECT_EQ(readData("sessionsCache_42.db"), batchText({a}));
}

TEST_F(SessionReport, AProbeThatNeverAnswersEndsTheFlushAtTheHttpLayersLimit) {
  knownPlayer("42");
  VumSaveCache::SaveGameSession(session("42", "2026-12-23 09:00:00"));
  server.reply("/", testing_support::ScriptedReply::never());
  engine::net::HttpSettings limits = engine::net::HttpClient::settings();
  limits.totalTimeoutSeconds = 1;  // the layer's own limit, shortened for the test
  engine::net::HttpClient::configure(limits);

  VumSaveCache::FlushCache();
  ASSERT_TRUE(runUntilFlushed());

  EXPECT_EQ(server.requestsTo(REPORT).size(), 0u);
  EXPECT_FALSE(accessIconShown());
  EXPECT_TRUE(dataExists("sessionsCache_42.db"));
}

TEST_F(SessionReport, OnlyAReportAnsweredWithOkEmptiesTheCache) {
  struct Case {
    const char* name;
    testing_support::ScriptedReply reply;
    bool deleted;
  };
  const Case cases[] = {
      {"1000 deletes", {200, "{\"s\":1000,\"m\":\"ok\",\"processed\":2}"}, true},
      {"1001 keeps", {200, "{\"s\":1001,\"m\":\"missing\"}"}, false},
      {"a failed request keeps, whatever its body says", {500, "{\"s\":1000}"}, false},
      {"an unreadable reply keeps", {200, "<html>busy</html>"}, false},
      {"an empty reply keeps", {200, ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restartOnline();
    removeAllData();
    knownPlayer("42");
    auto a = session("42", "2026-12-23 09:00:00");
    auto b = session("42", "2026-12-23 09:10:00");
    VumSaveCache::SaveGameSession(a);
    VumSaveCache::SaveGameSession(b);
    server.reply(REPORT, c.reply);

    VumSaveCache::FlushCache();
    ASSERT_TRUE(runUntilFlushed());

    auto reports = server.requestsTo(REPORT);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "POST");
    const auto form = reports[0].form();
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0].first, "game_sessions");
    EXPECT_EQ(form[0].second, batchText({a, b}));
    EXPECT_FALSE(accessIconShown());
    EXPECT_EQ(dataExists("sessionsCache_42.db"), !c.deleted);
    EXPECT_EQ(VumSaveCache::hasSessionsCacheInMemory(), !c.deleted);
    EXPECT_EQ(VumSaveCache::sessionsCache().game_sessions->size(), c.deleted ? 0u : 2u);
  }
}

TEST_F(SessionReport, AnEmptyBatchIsReportedToo) {
  knownPlayer("42");
  server.reply(REPORT, {200, "{\"s\":1000}"});
  VumSaveCache::FlushCache();
  ASSERT_TRUE(runUntilFlushed());
  auto reports = server.requestsTo(REPORT);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].form().at(0).second, "{\"game_sessions\":[]}");
  EXPECT_FALSE(dataExists("sessionsCache_42.db"));
}

TEST_F(SessionReport, APauseWhileTheReportIsInFlightKeepsItsSessionAfterTheConfirmation) {
  auto own = session("42", "2026-12-22 18:00:00");
  writeData("sessionsCache_42.db", batchText({own}));
  knownPlayer("42");
  server.reply(REPORT, {200, "{\"s\":1000}", "application/json", 0.5});

  platform().Initialize(true);  // flushes the cache and starts a session
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(REPORT).size() == 1; }));
  world().pause(true);  // the session ends and is stored while the report waits for its reply
  ASSERT_TRUE(runUntilFlushed());

  const auto stored = engine::json::read<ReportSessionsData>(readData("sessionsCache_42.db"));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->game_sessions->size(), 1u);
  EXPECT_EQ(stored->game_sessions->at(0).date_start, VumApp::currentGameSesion->date_start);
  EXPECT_EQ(stored->game_sessions->at(0).player_id, "42");
  EXPECT_EQ(server.requestsTo(REPORT)[0].form().at(0).second, batchText({own}));
}

TEST_F(SessionReport, AFlushAskedForWhileOneRunsFollowsItAndSendsNoSessionTwice) {
  knownPlayer("42");
  auto a = session("42", "2026-12-23 09:00:00");
  auto b = session("42", "2026-12-23 09:10:00");
  VumSaveCache::SaveGameSession(a);
  server.reply(REPORT, {200, "{\"s\":1000}", "application/json", 0.4});

  VumSaveCache::FlushCache();
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(REPORT).size() == 1; }));
  VumSaveCache::SaveGameSession(b);
  VumSaveCache::FlushCache();
  runFor(0.2);
  EXPECT_EQ(server.requestsTo(REPORT).size(), 1u) << "the second flush waits for the first";
  ASSERT_TRUE(runUntilFlushed());

  auto reports = server.requestsTo(REPORT);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].form().at(0).second, batchText({a}));
  EXPECT_EQ(reports[1].form().at(0).second, batchText({b}));
  EXPECT_FALSE(dataExists("sessionsCache_42.db"));
  EXPECT_FALSE(accessIconShown());
}

TEST_F(SessionReport, TheFirstPauseOfTheDefaultPlayerCreatesTheFileAndFlushesNothing) {
  useDebug(true);
  platform().Initialize(false);
  world().pause(true);
  EXPECT_TRUE(log().contains("No cache found, creating a new one."));
  const auto stored = engine::json::read<ReportSessionsData>(readData("sessionsCache_0.db"));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->game_sessions->size(), 1u);
  EXPECT_EQ(stored->game_sessions->at(0).player_id, "0");
  EXPECT_EQ(stored->game_sessions->at(0).game_id, 7);

  world().pause(false);
  runFor(0.5);
  EXPECT_FALSE(VumSaveCache::isFlushing());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SessionReport, AKnownPlayerReportsTheDefaultPlayersSessionsAsHisOwn) {
  auto d = session("0", "2026-12-20 10:00:00");
  writeData("sessionsCache_0.db", batchText({d}));
  knownPlayer("42");
  server.reply(REPORT, {200, "{\"s\":1000}"});

  platform().Initialize(true);
  ASSERT_TRUE(runUntilFlushed());

  d.player_id = "42";
  auto reports = server.requestsTo(REPORT);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].form().at(0).second, batchText({d}));
  EXPECT_FALSE(dataExists("sessionsCache_0.db"));
  EXPECT_FALSE(dataExists("sessionsCache_42.db"));
}

TEST_F(SessionReport, TheCacheAndAFlushInFlightSurviveASceneLoad) {
  knownPlayer("42");
  VumSaveCache::SaveGameSession(session("42", "2026-12-23 09:00:00"));
  server.reply(REPORT, {200, "{\"s\":1000}", "application/json", 0.3});
  world().registerScene(1, [](engine::World& w) { w.create("Level"); });

  VumSaveCache::FlushCache();
  auto* cache = VumSaveCache::Instance();
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(REPORT).size() == 1; }));
  world().loadScene(1);
  ASSERT_TRUE(runUntilFlushed());

  EXPECT_EQ(VumSaveCache::Instance(), cache);
  EXPECT_FALSE(dataExists("sessionsCache_42.db")) << "the confirmation arrived after the scene load";
}

}  // namespace
