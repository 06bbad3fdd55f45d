/*
 * Reports batches of game sessions to a running server and checks what is counted, stored and
 * given back. The tests follow one path: register a player, post a batch made with sessionJson()
 * and batch(), compare the reply's counts, then read the result back through the trophies and
 * load-game endpoints, the storage or the admin command. Two rules run through them: a session
 * sent again is confirmed but stored once, and trophies are the full ten-minute spans in a
 * player's total for one game. Registering comes first because it also earns the credential that
 * post() sends with the report.
 */
#include <sstream>

#include "server/CommandLine.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerSessions = ServerTest;

// The spans are counted over the sum, not per session: 12 and 9.5 minutes would give one trophy if
// each were rounded down alone.
TEST_P(ServerSessions, ReportStoresEverySessionOnceAndCountsTrophies) {
  std::string id = registerPlayer("rio");
  std::vector<std::string> sessions{
      sessionJson(id, "2026-03-01 10:00:00", "2026-03-01 10:12:00"),  // 12 min
      sessionJson(id, "2026-03-01 11:00:00", "2026-03-01 11:09:30"),  //  9.5 min
  };
  auto first = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch(sessions)));
  EXPECT_EQ(first.s, 1000);
  EXPECT_EQ(first.m, "SESSIONS_REPORTED");
  EXPECT_EQ(first.processed, 2);
  EXPECT_EQ(first.noprocessed, 0);
  EXPECT_EQ(first.trophies, 2);  // 21.5 minutes: two full ten-minute spans

  // The same report again (its reply was lost) is confirmed but stores nothing twice.
  auto again = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch(sessions)));
  // Success again, so a client that missed the first reply can stop sending. The total is
  // unchanged because nothing was added.
  EXPECT_EQ(again.s, 1000);
  EXPECT_EQ(again.trophies, 2);
  auto trophies = reply<Types::TrophiesData>(Endpoints::Trophies(7, id));
  EXPECT_EQ(trophies.trophies, 2);
  EXPECT_EQ(trophies.m, "TROPHIES_OK");
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(8, id)).trophies, 0) << "per game";

  // The admin command is run inside this process, on the same data as the server that is still
  // running.
  std::istringstream in;
  std::ostringstream out, err;
  std::vector<std::string> args{"list-sessions", "--data", folder_.path().string(), "--user", "rio"};
  // Only PostgreSQL has to be named; for SQLite the data folder is enough.
  if (config_.storage == "postgresql")
    args.insert(args.end(), {"--storage", "postgresql", "--postgres", config_.postgresConnection});
  ASSERT_EQ(vum::server::runCommandLine(args, in, out, err), 0) << err.str();
  std::string listed = out.str();
  // One line is printed per session, so two lines after two identical reports show that the repeat
  // was not stored.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
  EXPECT_NE(listed.find("\"game_info\":[\"level 1\"]"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"user_agent\":\"Android OS 13\""), std::string::npos) << listed;
}

// A pause and a resume within one second give two sessions with the same start: both are kept,
// in one report or in two, and a repeated report still stores neither twice.
TEST_P(ServerSessions, SessionsStartingInTheSameSecondAreAllKept) {
  std::string id = registerPlayer("eli");
  const std::string start = "2026-03-03 10:00:00";
  // All three sessions start together and differ only in their end: they last 0, 11 and 9 minutes.
  // The start alone therefore cannot tell sessions apart.
  auto first = batch({sessionJson(id, start, "2026-03-03 10:00:00"), sessionJson(id, start, "2026-03-03 10:11:00")});
  auto second = batch({sessionJson(id, start, "2026-03-03 10:09:00")});
  // Repeated sessions are not failures, so noprocessed stays 0 in the third and fourth report as
  // well.
  for (const auto& report : {first, second, first, second}) {
    auto r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(report));
    EXPECT_EQ(r.s, 1000);
    EXPECT_EQ(r.noprocessed, 0);
  }
  std::vector<vum::server::SessionRow> stored;
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(id)); });
  ASSERT_EQ(stored.size(), 3u);
  // The rows come back in the order they arrived, as the 9-minute session of the second report is
  // last although it ends before the 11-minute one.
  EXPECT_EQ(stored[0].dateEnd, "2026-03-03 10:00:00");
  EXPECT_EQ(stored[1].dateEnd, "2026-03-03 10:11:00");
  EXPECT_EQ(stored[2].dateEnd, "2026-03-03 10:09:00");
  // 0 + 11 + 9 = 20 minutes, just enough for the second trophy; losing any but the empty session
  // would show.
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, id)).trophies, 2);  // 20 minutes
}

// A session repeated within one batch is stored and counted once, also when the repeat comes last
// and so decides the trophies the reply gives; another game's total is untouched.
TEST_P(ServerSessions, ASessionRepeatedInOneBatchCountsOnce) {
  std::string id = registerPlayer("noa");
  const auto twelve = sessionJson(id, "2026-03-04 10:00:00", "2026-03-04 10:12:00");
  // The 12-minute session appears first, third and last. Counted each time, game 7 would reach
  // 45.5 minutes; counting only the last repeat again would give 33.5 and a third trophy.
  auto r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(
      batch({twelve, sessionJson(id, "2026-03-04 11:00:00", "2026-03-04 11:09:30"), twelve,
             sessionJson(id, "2026-03-04 12:00:00", "2026-03-04 12:30:00", std::nullopt, 8), twelve})));
  EXPECT_EQ(r.s, 1000);
  // processed counts the entries accepted, repeats included: five here, though only three rows are
  // stored.
  EXPECT_EQ(r.processed, 5);
  EXPECT_EQ(r.trophies, 2);  // 21.5 minutes of game 7, not 33.5
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, id)).trophies, 2);
  // Game 8 has its own total, 30 minutes.
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(8, id)).trophies, 3);
  std::vector<vum::server::SessionRow> stored;
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(id)); });
  EXPECT_EQ(stored.size(), 3u);
}

// Bad sessions are counted as not processed and dropped; the good ones of the same batch stay,
// and the batch is confirmed so the client does not send the bad ones for ever.
TEST_P(ServerSessions, MalformedSessionsAreRejectedAlone) {
  std::string id = registerPlayer("ada");
  // Two of the nine are accepted, the first and the last. The others fail in turn on a game id
  // that is text, a missing start, an unreadable date, player 0, game 0, and two entries that are
  // not objects.
  std::vector<std::string> sessions{
      sessionJson(id, "2026-03-02 10:00:00", "2026-03-02 10:20:00"),
      R"({"player_id":")" + id + R"(","game_id":"seven","date_start":"2026-03-02 11:00:00"})",
      R"({"player_id":")" + id + R"(","game_id":7,"date_end":"2026-03-02 11:00:00"})",
      sessionJson(id, "yesterday", "2026-03-02 11:00:00"),
      sessionJson("0", "2026-03-02 12:00:00", "2026-03-02 12:30:00"),
      sessionJson(id, "2026-03-02 13:00:00", "2026-03-02 13:05:00", std::nullopt, 0),
      "[1,2]",
      "null",
      sessionJson(id, "2026-03-02 14:00:00", "2026-03-02 13:00:00"),  // ends before it starts: 0 s
  };
  auto r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch(sessions)));
  EXPECT_EQ(r.s, 1000);
  EXPECT_EQ(r.processed, 2);
  EXPECT_EQ(r.noprocessed, 7);
  // 20 minutes from the first session. The backwards one adds nothing and, just as important, does
  // not take an hour away.
  EXPECT_EQ(r.trophies, 2);
}

TEST_P(ServerSessions, UnreadableReportsAnswerMissingParameters) {
  // Covers text that does not parse as well as valid JSON of the wrong shape. reply() expects
  // status 200, so the refusal is carried by the record's code alone.
  const char* texts[] = {"", "not json", "[]", "{\"game_sessions\":5}", "{}", "{\"game_sessions\":[}"};
  for (const char* text : texts) {
    auto r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(text));
    EXPECT_EQ(r.s, 1001) << text;
    EXPECT_EQ(r.m, "ERROR_MISSING_PARAMETERS");
  }
  // The form has no game_sessions field at all, which is answered like an unreadable one.
  EXPECT_EQ(reply<Types::ReportSessionsResultData>({Endpoints::Method::POST, "/game/reportsessions", {{"x", "1"}}}).s,
            1001);
  // An empty list is a valid report with nothing to do, unlike a missing one.
  auto empty = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions("{\"game_sessions\":[]}"));
  EXPECT_EQ(empty.s, 1000);
  EXPECT_EQ(empty.processed, 0);
}

TEST_P(ServerSessions, GameLoadReturnsTheNewestSave) {
  std::string id = registerPlayer("leo");
  std::string other = registerPlayer("mia");
  auto none = reply<Types::GameData>(Endpoints::LoadGame(id, 7));
  // Having no save is an ordinary answer, so a new player can be told apart from a failed request.
  EXPECT_EQ(none.m, "ERROR_NO_GAME_DATA");
  EXPECT_FALSE(none.game_data.has_value());

  // Sent out of date order, so "newest" must go by the session's dates and not by arrival. The
  // session of 3 April is later but has no save, and must not hide the one from 2 April.
  reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch({
      sessionJson(id, "2026-04-02 09:00:00", "2026-04-02 09:30:00", "{\"shapes\":2}"),
      sessionJson(id, "2026-04-01 09:00:00", "2026-04-01 09:30:00", "{\"shapes\":1}"),
      sessionJson(id, "2026-04-03 09:00:00", "2026-04-03 09:30:00"),  // no save with this one
      sessionJson(id, "2026-04-04 09:00:00", "2026-04-04 09:30:00", "{\"other game\":1}", 8),
  })));
  // The latest save of all belongs to another player and must not turn up in the first one's
  // answer.
  reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(
      batch({sessionJson(other, "2026-05-01 09:00:00", "2026-05-01 09:30:00", "{\"theirs\":1}")})));
  auto loaded = reply<Types::GameData>(Endpoints::LoadGame(id, 7));
  EXPECT_EQ(loaded.s, 0);
  EXPECT_EQ(loaded.m, "GAME_LOADED");
  EXPECT_EQ(loaded.game_data, "{\"shapes\":2}");
  // The date is that of the session the save came with, not of the player's latest session.
  EXPECT_EQ(loaded.date_end, "2026-04-02 09:30:00");
  EXPECT_EQ(reply<Types::GameData>(Endpoints::LoadGame(id, 8)).game_data, "{\"other game\":1}");
  // The form leaves out game_id.
  EXPECT_EQ(reply<Types::GameData>({Endpoints::Method::POST, "/game/loadgame", {{"player_id", id}}}).m,
            "ERROR_MISSING_PARAMETERS");
}

TEST_P(ServerSessions, TrophiesWithMissingOrBadFields) {
  struct Case {
    // In turn: no player, no game, a game id that is not a number, and an empty form.
    Endpoints::FormFields form;
  } cases[] = {{{{"game_id", "7"}}}, {{{"player_id", "1"}}}, {{{"game_id", "x"}, {"player_id", "1"}}}, {{}}};
  for (auto& c : cases) {
    auto r = reply<Types::TrophiesData>({Endpoints::Method::POST, "/game/trophies", c.form});
    EXPECT_EQ(r.trophies, 0);
    EXPECT_EQ(r.m, "ERROR_MISSING_PARAMETERS");
  }
  // No account, so no credential of it either.
  EXPECT_EQ(post(Endpoints::Trophies(7, "424242")).status, 403);
}

// Both backends must pass the same tests, so the rules on repeats, order and totals cannot differ
// between them.
INSTANTIATE_TEST_SUITE_P(Storage, ServerSessions, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
