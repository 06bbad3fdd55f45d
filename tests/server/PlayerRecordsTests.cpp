/*
 * Checks how long players' records are kept, what an export shows and what deleting an account
 * removes. Sessions go in through server requests, while purges, exports and row checks work on
 * the same storage directly or through the command line. Time is passed in as a value or a clock
 * function, so ages are counted from kNow; the exception is the purge command, which takes the
 * real clock. A purge deletes a session only when it is older than the cutoff and is not the
 * newest save of its player's game.
 */
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/CommandLine.h"
#include "server/DailyPurge.h"
#include "server/PlayerRecords.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

namespace PlayerRecords = vum::server::PlayerRecords;

namespace {

// 2026-12-01 12:00:00 UTC; the retention's cutoff is taken in local time, as the dates are.
constexpr std::int64_t kNow = 1'796'126'400;

}  // namespace

class PlayerRecordsTest : public ServerTest {
 protected:
  // Runs one command in this process on the fixture's data folder, adding the PostgreSQL
  // connection when that is the backend, so that it works on the same records as the test. The
  // input is empty, and output and errors are joined in out, where a test can look for either; the
  // result is the exit code.
  int command(std::vector<std::string> args, std::string& out) {
    args.insert(args.end(), {"--data", folder_.path().string()});
    if (config_.storage == "postgresql")
      args.insert(args.end(), {"--storage", "postgresql", "--postgres", config_.postgresConnection});
    std::istringstream in;
    std::ostringstream o, e;
    int code = vum::server::runCommandLine(args, in, o, e);
    out = o.str() + e.str();
    return code;
  }
  std::vector<vum::server::SessionRow> sessionsOf(const std::string& id) {
    std::vector<vum::server::SessionRow> rows;
    storage_->transact([&](vum::server::StorageTransaction& tx) { rows = tx.sessionsOf(std::stoll(id)); });
    return rows;
  }
  // Takes the sessions of one player at a time, since a batch that holds another player's is
  // refused. The assertions end this helper only, not the test that called it.
  void report(const std::vector<std::string>& sessions) {
    auto r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch(sessions)));
    ASSERT_EQ(r.s, 1000);
    ASSERT_EQ(r.noprocessed, 0);
  }
};

// Sessions older than the retention go; younger ones, the newest save of each game and the
// played totals (the trophies) stay.
TEST_P(PlayerRecordsTest, PurgeDeletesOldSessionsButKeepsTheNewestSaveAndTheTrophies) {
  // 395 days before kNow is about 2025-11-01, so the sessions of 2024 are old and the one of
  // 2026-11-30 is young. The 19 characters are the length of a session date such as 2024-01-10
  // 10:00:00.
  const std::string cutoff = PlayerRecords::retentionCutoff(395, kNow);
  ASSERT_EQ(cutoff.size(), 19u) << cutoff;
  std::string ana = registerPlayer("ana"), leo = registerPlayer("leo");
  // Each player reports their own sessions, with their own credential.
  report({
      sessionJson(ana, "2024-01-10 10:00:00", "2024-01-10 10:30:00", "old save"),     // old, an older save
      sessionJson(ana, "2024-02-10 10:00:00", "2024-02-10 10:30:00", "newest save"),  // old, the newest save
      sessionJson(ana, "2024-03-10 10:00:00", "2024-03-10 10:20:00"),                 // old, no save
      sessionJson(ana, "2026-11-30 10:00:00", "2026-11-30 10:05:00")                  // young
  });
  report({
      sessionJson(leo, "2024-01-10 10:00:00", "2024-01-10 10:10:00", "leo's", 8),      // old, leo's only save
      sessionJson(leo, "2024-01-11 10:00:00", "2024-01-11 10:10:00", std::nullopt, 8)  // old, no save
  });
  // The sessions last 30 + 30 + 20 + 5 = 85 minutes, which gives 8. After the purge only 30 + 5 =
  // 35 minutes are left as rows, so the same 8 further down cannot come from adding those up.
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, ana)).trophies, 8);

  // The three are ana's older save, ana's old session without one and leo's session without one.
  // The save of leo stays although it is old, being the newest of game 8.
  EXPECT_EQ(PlayerRecords::purge(*storage_, 395, kNow), 3);
  auto kept = sessionsOf(ana);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].gameData, std::optional<std::string>("newest save"));
  EXPECT_EQ(kept[1].dateEnd, "2026-11-30 10:05:00");
  ASSERT_EQ(sessionsOf(leo).size(), 1u);
  EXPECT_EQ(reply<Types::GameData>(Endpoints::LoadGame(ana, 7)).game_data, "newest save") << "the save survives";
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, ana)).trophies, 8) << "trophies stay";
  EXPECT_EQ(PlayerRecords::purge(*storage_, 395, kNow), 0) << "nothing more to purge";
  EXPECT_EQ(PlayerRecords::purge(*storage_, 1, kNow), 1) << "a shorter retention reaches the young session";

  // The command line purges at once, with the folder's retention over the real clock.
  std::string out;
  // Only newest saves are left by now, so the count is 0 whatever the real date is.
  ASSERT_EQ(command({"purge", "--retain-days", "1"}, out), 0) << out;
  EXPECT_NE(out.find("0 sessions deleted"), std::string::npos) << out;
  ASSERT_EQ(command({"purge", "--retain-days", "0"}, out), 2) << "a retention under a day is refused: " << out;
}

// While serving, the retention purges at start and then once a day on the clock, each time with
// the cutoff of that day.
TEST_P(PlayerRecordsTest, ServingPurgesAtStartAndAgainEachDay) {
  constexpr std::int64_t kDay = PlayerRecords::SECONDS_PER_DAY;
  std::int64_t now = kNow;
  std::string ana = registerPlayer("ana");
  // Neither session has a save, so only their age can protect them. A cutoff of 0 days is the
  // given moment itself, which makes the second session end an hour before kNow.
  report({
      sessionJson(ana, PlayerRecords::retentionCutoff(3, kNow), PlayerRecords::retentionCutoff(2, kNow)),
      sessionJson(ana, PlayerRecords::retentionCutoff(0, kNow - 7200), PlayerRecords::retentionCutoff(0, kNow - 3600)),
  });

  // The constructor runs the first purge. The clock function reads now by reference, so moving now
  // moves the purge's time.
  vum::server::DailyPurge purge(*storage_, 1, [&] { return now; });
  EXPECT_EQ(sessionsOf(ana).size(), 1u) << "the start's purge takes the session of two days ago";
  EXPECT_EQ(purge.secondsUntilDue(), kDay);

  // A purge now would have its cutoff at kNow - 60, past the session's end at kNow - 3600: it is
  // the schedule, not the age, that still keeps the session.
  now += kDay - 60;
  EXPECT_FALSE(purge.runIfDue()) << "a wait cut short purges nothing";
  EXPECT_EQ(purge.secondsUntilDue(), 60);
  EXPECT_EQ(sessionsOf(ana).size(), 1u);

  now += 60;
  EXPECT_TRUE(purge.runIfDue());
  EXPECT_TRUE(sessionsOf(ana).empty()) << "a day later the session of an hour before the start is past the retention";
  EXPECT_EQ(purge.secondsUntilDue(), kDay);
  EXPECT_FALSE(purge.runIfDue()) << "once a day";

  // The next purge was due at kNow + 2 * kDay, 31 days ahead of the clock as set back; the wait
  // becomes one day from the new time instead.
  now -= 30 * kDay;
  EXPECT_FALSE(purge.runIfDue());
  EXPECT_EQ(purge.secondsUntilDue(), kDay) << "a clock set back does not hold the next purge for a month";
  now += kDay;
  EXPECT_TRUE(purge.runIfDue());
}

// A database that fails while serving does not end the server: the day's purge is logged as
// failed and tried again within the hour.
TEST_P(PlayerRecordsTest, AFailedDailyPurgeIsTriedAgainWithinTheHour) {
  // Wraps the real storage and, while failing is set, throws before any work reaches it. Only the
  // purge is given this wrapper; sessionsOf reads storage_ itself, so rows can be checked during
  // the failure.
  struct FailingOnDemand : vum::server::Storage {
    vum::server::Storage& inner;
    bool failing = false;
    explicit FailingOnDemand(vum::server::Storage& s) : inner(s) {}
    void transact(const std::function<void(vum::server::StorageTransaction&)>& work) override {
      if (failing) throw vum::server::StorageError("connection lost");
      inner.transact(work);
    }
  } storage(*storage_);
  constexpr std::int64_t kDay = PlayerRecords::SECONDS_PER_DAY;
  std::int64_t now = kNow;
  std::string ana = registerPlayer("ana");
  report({sessionJson(ana, PlayerRecords::retentionCutoff(0, kNow - 7200),
                      PlayerRecords::retentionCutoff(0, kNow - 3600))});
  vum::server::DailyPurge purge(storage, 1, [&] { return now; });

  now += kDay;
  storage.failing = true;
  EXPECT_FALSE(purge.runIfDue());
  EXPECT_EQ(purge.secondsUntilDue(), vum::server::DailyPurge::RETRY_SECONDS);
  EXPECT_EQ(sessionsOf(ana).size(), 1u);

  storage.failing = false;
  now += vum::server::DailyPurge::RETRY_SECONDS;
  EXPECT_TRUE(purge.runIfDue());
  EXPECT_TRUE(sessionsOf(ana).empty());
  // The daily step counts from the successful retry, not from the time that was first due.
  EXPECT_EQ(purge.secondsUntilDue(), kDay);
}

// The export is searched as text as well as parsed, so the secret words must not turn up even as
// field names, and the test's own data must not contain them by chance.
TEST_P(PlayerRecordsTest, ExportHoldsEverythingAboutOnePlayerButNoSecret) {
  std::string ana = registerPlayer("ana", "pass-1", "Toby"), leo = registerPlayer("leo");
  report({sessionJson(ana, "2026-11-01 10:00:00", "2026-11-01 10:25:00", "tune 1"),
          sessionJson(ana, "2026-11-02 10:00:00", "2026-11-02 10:04:00", std::nullopt, 9)});
  report({sessionJson(leo, "2026-11-02 10:00:00", "2026-11-02 10:40:00", "leo's tune")});
  std::string out;
  ASSERT_EQ(command({"export", "--user", "ana"}, out), 0) << out;
  auto doc = nlohmann::json::parse(out);
  EXPECT_EQ(doc["account"]["username"], "ana");
  EXPECT_EQ(doc["account"]["id"], std::stoll(ana));
  ASSERT_EQ(doc["sessions"].size(), 2u);
  EXPECT_EQ(doc["sessions"][0]["game_data"], "tune 1");
  EXPECT_EQ(doc["sessions"][0]["game_info"], nlohmann::json::array({"level 1"}));
  EXPECT_EQ(doc["sessions"][1]["user_agent"], "Android OS 13");
  ASSERT_EQ(doc["saves"].size(), 1u);
  EXPECT_EQ(doc["saves"][0]["game_data"], "tune 1");
  ASSERT_EQ(doc["trophies"].size(), 2u);
  // 25 minutes are 1500 seconds, which give two trophies. The session of game 9 has no save, so
  // there are two entries here but one under saves.
  EXPECT_EQ(doc["trophies"][0], (nlohmann::json{{"game_id", 7}, {"played_seconds", 1500}, {"trophies", 2}}));
  EXPECT_EQ(out.find("leo"), std::string::npos) << "nothing of another player";
  for (const char* secret : {"password", "answer", "Toby", "argon2", "pass-1"})
    EXPECT_EQ(out.find(secret), std::string::npos) << secret << " in\n" << out;

  ASSERT_EQ(command({"export", "--user", "nobody"}, out), 2);
  EXPECT_NE(out.find("no account named nobody"), std::string::npos) << out;
}

// Deleting the account through the app's request removes everything the export shows.
TEST_P(PlayerRecordsTest, AccountDeletionRemovesAllOfIt) {
  std::string ana = registerPlayer("ana"), leo = registerPlayer("leo");
  report({sessionJson(ana, "2026-11-01 10:00:00", "2026-11-01 10:25:00", "tune 1")});
  report({sessionJson(leo, "2026-11-02 10:00:00", "2026-11-02 10:40:00", "leo's tune")});
  auto deleted = reply<Types::UserLoginData>(Endpoints::DeleteUser("ana", "pass-1"));
  ASSERT_EQ(deleted.s, 200) << deleted.m.value_or("");

  EXPECT_FALSE(PlayerRecords::exportPlayer(*storage_, "ana"));
  EXPECT_TRUE(sessionsOf(ana).empty());
  // The name no longer leads to an account, so rows left behind are looked for by the id kept from
  // registration.
  storage_->transact([&](vum::server::StorageTransaction& tx) {
    EXPECT_TRUE(tx.playTotalsOf(std::stoll(ana)).empty());
    EXPECT_FALSE(tx.newestGameData(std::stoll(ana), 7));
    EXPECT_FALSE(tx.findAccountById(std::stoll(ana)));
  });
  EXPECT_EQ(post(Endpoints::Trophies(7, ana)).status, 403) << "its credential went with it";
  auto left = PlayerRecords::exportPlayer(*storage_, "leo");
  ASSERT_TRUE(left) << "the other player keeps everything";
  EXPECT_NE(left->find("leo's tune"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Storage, PlayerRecordsTest, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
