#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "server/SqliteStorage.h"
#include "tests/server/ServerFixture.h"
#ifdef VUM_SERVER_WITH_POSTGRES
#include <libpq-fe.h>

#include "server/PostgresStorage.h"
#endif

namespace server_tests {

namespace {

// The sessions table as databases made before the end date was part of a session's key have it.
// "{INT64}" and "{ID}" as each storage declared them.
const char* OLD_SESSIONS_TABLE = R"SQL(
CREATE TABLE sessions (
  id {ID},
  player_id {INT64} NOT NULL,
  game_id INTEGER NOT NULL,
  game_info TEXT NOT NULL,
  game_data TEXT,
  date_start TEXT NOT NULL,
  date_end TEXT NOT NULL,
  user_agent TEXT NOT NULL,
  played_seconds {INT64} NOT NULL,
  UNIQUE (player_id, game_id, date_start)
);
CREATE INDEX sessions_by_end ON sessions (player_id, game_id, date_end);
CREATE TABLE play_totals (
  player_id {INT64} NOT NULL,
  game_id INTEGER NOT NULL,
  played_seconds {INT64} NOT NULL,
  PRIMARY KEY (player_id, game_id)
);
INSERT INTO sessions (player_id, game_id, game_info, game_data, date_start, date_end, user_agent, played_seconds)
  VALUES (5, 7, '["a"]', 'first save', '2026-01-01 10:00:00', '2026-01-01 10:10:00', 'old agent', 600),
         (5, 7, '[]', NULL, '2026-01-02 10:00:00', '2026-01-02 10:05:00', 'old agent', 300),
         (6, 7, '[]', 'theirs', '2026-01-01 10:00:00', '2026-01-01 10:20:00', 'old agent', 1200);
INSERT INTO play_totals VALUES (5, 7, 900), (6, 7, 1200);
)SQL";

std::string oldSchema(bool sqlite) {
  std::string sql = OLD_SESSIONS_TABLE;
  auto put = [&sql](const std::string& token, const std::string& by) {
    for (auto at = sql.find(token); at != std::string::npos; at = sql.find(token, at + by.size()))
      sql.replace(at, token.size(), by);
  };
  put("{ID}", sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
  put("{INT64}", sqlite ? "INTEGER" : "BIGINT");
  return sql;
}

vum::server::SessionRow migratedSession(const std::string& start, const std::string& end) {
  vum::server::SessionRow row;
  row.playerId = 5;
  row.gameId = 7;
  row.dateStart = start;
  row.dateEnd = end;
  row.gameData = "new save";
  row.userAgent = "new agent";
  row.playedSeconds = 60;
  return row;
}

}  // namespace

class StorageMigration : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Postgres) {
      auto& cluster = PostgresCluster::instance();
      if (!cluster.available()) GTEST_SKIP() << "PostgreSQL cannot be used here: " << cluster.reason();
      connection_ = cluster.freshDatabase();
    }
  }

  void makeOldDatabase() {
    const std::string sql = oldSchema(GetParam() == Backend::Sqlite);
    if (GetParam() == Backend::Sqlite) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((folder_ / "platform.db").c_str(), &db), SQLITE_OK);
      char* error = nullptr;
      int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
      std::string message = error ? error : "";
      sqlite3_free(error);
      sqlite3_close(db);
      ASSERT_EQ(rc, SQLITE_OK) << message;
      return;
    }
#ifdef VUM_SERVER_WITH_POSTGRES
    PGconn* conn = PQconnectdb(connection_.c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    std::string message = PQresultStatus(r) == PGRES_COMMAND_OK ? "" : PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    ASSERT_EQ(message, "");
#endif
  }

  std::unique_ptr<vum::server::Storage> open() {
    if (GetParam() == Backend::Sqlite)
      return std::make_unique<vum::server::SqliteStorage>(folder_ / "platform.db", true);
#ifdef VUM_SERVER_WITH_POSTGRES
    return std::make_unique<vum::server::PostgresStorage>(connection_, 1);
#else
    throw std::logic_error("no PostgreSQL in this build");
#endif
  }

  testing_support::TempFolder folder_;
  std::string connection_;
};

// Every row of a database made under the old key is still there after the key changed, in the
// same order and with the same totals, and the new key holds from then on: a session that starts
// in the second of a stored one is kept, the same session again is not.
TEST_P(StorageMigration, TheOldSessionKeyIsReplacedWithoutLosingRows) {
  makeOldDatabase();
  if (HasFatalFailure()) return;
  for (int start = 0; start < 2; ++start) {
    auto storage = open();
    storage->transact([&](vum::server::StorageTransaction& tx) {
      auto rows = tx.sessionsOf(5);
      ASSERT_GE(rows.size(), 2u);
      EXPECT_EQ(rows[0].gameInfoJson, "[\"a\"]");
      EXPECT_EQ(rows[0].gameData, "first save");
      EXPECT_EQ(rows[0].userAgent, "old agent");
      EXPECT_EQ(rows[0].playedSeconds, 600);
      EXPECT_EQ(rows[1].gameData, std::nullopt);
      EXPECT_EQ(rows[1].dateEnd, "2026-01-02 10:05:00");
      EXPECT_EQ(tx.sessionsOf(6).size(), 1u);
      if (start == 0) {
        EXPECT_EQ(rows.size(), 2u);
        EXPECT_EQ(tx.playedSeconds(5, 7), 900);
        EXPECT_FALSE(tx.insertSession(migratedSession("2026-01-01 10:00:00", "2026-01-01 10:10:00")));
        EXPECT_TRUE(tx.insertSession(migratedSession("2026-01-01 10:00:00", "2026-01-01 10:00:30")));
        EXPECT_FALSE(tx.insertSession(migratedSession("2026-01-01 10:00:00", "2026-01-01 10:00:30")));
      } else {
        // Opened again: nothing is migrated twice, and the session stored after the change comes
        // after the earlier ones.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2].gameData, "new save");
        EXPECT_EQ(tx.playedSeconds(5, 7), 960);
      }
    });
  }
}

// The sessions table as databases made before the key's indexes were one have it, its id an
// AUTOINCREMENT one, with a counter that has passed the largest id left.
const char* FORMER_SESSIONS_TABLE = R"SQL(
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL,
  game_id INTEGER NOT NULL,
  game_info TEXT NOT NULL,
  game_data TEXT,
  date_start TEXT NOT NULL,
  date_end TEXT NOT NULL,
  user_agent TEXT NOT NULL,
  played_seconds INTEGER NOT NULL
);
CREATE UNIQUE INDEX sessions_once ON sessions (player_id, game_id, date_start, date_end);
CREATE INDEX sessions_by_end ON sessions (player_id, game_id, date_end);
INSERT INTO sqlite_sequence (name, seq) VALUES ('sessions', 40);
)SQL";

std::int64_t largestSessionId(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::int64_t id = -1;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT max(id) FROM sessions", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      id = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return id;
}

// Sessions are told apart by id among equal end dates: the session stored last must come last
// and carry the newest save, also after the session with the largest id was purged, in a new
// database and in one made with the former table (whose ids go on after its counter).
TEST(StorageSessionIds, ASessionStoredLaterComesLaterAfterTheLargestIdWasPurged) {
  for (bool former : {false, true}) {
    SCOPED_TRACE(former ? "former table" : "new database");
    testing_support::TempFolder folder;
    const auto file = folder / "platform.db";
    if (former) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      int rc = sqlite3_exec(db, FORMER_SESSIONS_TABLE, nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ASSERT_EQ(rc, SQLITE_OK);
    }
    auto saved = [](const std::string& start, const std::string& end, std::optional<std::string> save) {
      auto row = migratedSession(start, end);
      row.gameData = std::move(save);
      return row;
    };
    {
      vum::server::SqliteStorage storage(file, true);
      storage.transact([&](vum::server::StorageTransaction& tx) {
        ASSERT_TRUE(tx.insertSession(saved("2026-03-01 09:00:00", "2026-03-01 10:00:00", "first")));
        ASSERT_TRUE(tx.insertSession(saved("2026-01-01 09:00:00", "2026-01-01 10:00:00", std::nullopt)));
      });
      storage.transact([&](vum::server::StorageTransaction& tx) {
        EXPECT_EQ(tx.purgeSessionsEndedBefore("2026-02-01 00:00:00"), 1);
      });
    }
    vum::server::SqliteStorage storage(file, true);
    storage.transact([&](vum::server::StorageTransaction& tx) {
      EXPECT_TRUE(tx.insertSession(saved("2026-03-01 09:30:00", "2026-03-01 10:00:00", "second")));
      EXPECT_FALSE(tx.insertSession(saved("2026-03-01 09:30:00", "2026-03-01 10:00:00", "again")));
      auto rows = tx.sessionsOf(5);
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0].gameData, "first");
      EXPECT_EQ(rows[1].gameData, "second");
      EXPECT_EQ(tx.newestGameData(5, 7), std::make_pair(std::string("second"), std::string("2026-03-01 10:00:00")));
    });
    if (former) {
      EXPECT_GT(largestSessionId(file), 40) << "the former table's ids go on after its counter";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Storage, StorageMigration, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
