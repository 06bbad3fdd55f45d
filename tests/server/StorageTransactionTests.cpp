// A request's transaction as the storage runs it: whatever fails in it, none of its writes stay,
// and the connection it ran on serves the next request with the statements it has prepared.
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/server/ServerFixture.h"
#ifdef VUM_SERVER_WITH_POSTGRES
#include <libpq-fe.h>

#include "server/PostgresStorage.h"
#endif

namespace server_tests {

using vum::server::SessionRow;
using vum::server::StorageError;
using vum::server::StorageTransaction;

class StorageTransactions : public ServerTest {
 protected:
  // One connection on PostgreSQL, so every transaction of a test runs on the same one.
  vum::server::Storage& single() {
#ifdef VUM_SERVER_WITH_POSTGRES
    if (GetParam() == Backend::Postgres) {
      if (!single_)
        single_ = std::make_unique<vum::server::PostgresStorage>(
            config_.postgresConnection + " application_name=" + SINGLE_NAME, 1);
      return *single_;
    }
#endif
    return *storage_;
  }

  std::int64_t account(const std::string& name) {
    vum::server::AccountRow row;
    row.username = name;
    row.passwordHash = "h";
    std::optional<std::int64_t> id;
    single().transact([&](StorageTransaction& tx) { id = tx.insertAccount(row); });
    EXPECT_TRUE(id);
    return id.value_or(0);
  }

  static SessionRow session(std::int64_t player, const std::string& day, std::int64_t seconds) {
    SessionRow s;
    s.playerId = player;
    s.gameId = 7;
    s.dateStart = day + " 10:00:00";
    s.dateEnd = day + " 11:00:00";
    s.playedSeconds = seconds;
    return s;
  }

  static constexpr const char* SINGLE_NAME = "one_connection";
  std::unique_ptr<vum::server::Storage> single_;
};

// A failure at any point of the work leaves nothing of it: not its sessions, nor the totals they
// added to, nor its credential. On PostgreSQL a statement the database refuses (text that is not
// UTF-8) fails the transaction too, also as its first statement (sent with the BEGIN) and also when
// the work catches the error and carries on.
TEST_P(StorageTransactions, AFailureAnywhereUndoesTheWholeTransaction) {
  enum class Where { WorkThrows, RefusedFirst, RefusedAfterWrites, RefusedAndCaught };
  struct Case {
    const char* name;
    Where where;
    bool postgresOnly;
  };
  const Case cases[] = {
      {"the work throws after its writes", Where::WorkThrows, false},
      {"the first statement is refused", Where::RefusedFirst, true},
      {"a statement after the writes is refused", Where::RefusedAfterWrites, true},
      {"a refused statement's error is caught by the work", Where::RefusedAndCaught, true},
  };
  const std::string notText = "\xff\xfe";
  int n = 0;
  for (const auto& c : cases) {
    if (c.postgresOnly && GetParam() != Backend::Postgres) continue;
    SCOPED_TRACE(c.name);
    const std::int64_t player = account("p" + std::to_string(++n));
    // Stored before, so the failed work adds to a total that exists.
    single().transact([&](StorageTransaction& tx) { tx.insertSession(session(player, "2026-01-01", 60)); });
    auto failing = [&](StorageTransaction& tx) {
      if (c.where == Where::RefusedFirst) tx.credentialOwner(notText, 0);
      EXPECT_TRUE(tx.insertSession(session(player, "2026-01-02", 600)));
      EXPECT_TRUE(tx.insertSession(session(player, "2026-01-03", 900)));
      EXPECT_EQ(tx.playedSeconds(player, 7), 1560);
      tx.insertCredential(player, "credential-" + std::to_string(n), 0, 100);
      if (c.where == Where::WorkThrows) throw std::runtime_error("the work failed");
      if (c.where == Where::RefusedAfterWrites) tx.credentialOwner(notText, 0);
      if (c.where == Where::RefusedAndCaught) {
        EXPECT_THROW(tx.credentialOwner(notText, 0), StorageError);
      }
    };
    if (c.where == Where::WorkThrows) {
      EXPECT_THROW(single().transact(failing), std::runtime_error);
    } else {
      EXPECT_THROW(single().transact(failing), StorageError);
    }
    // The same connection, with the statements it prepared in the failed transaction.
    single().transact([&](StorageTransaction& tx) {
      EXPECT_EQ(tx.sessionsOf(player).size(), 1u);
      EXPECT_EQ(tx.playedSeconds(player, 7), 60);
      EXPECT_FALSE(tx.credentialOwner("credential-" + std::to_string(n), 0));
      EXPECT_TRUE(tx.insertSession(session(player, "2026-01-02", 600)));
      EXPECT_EQ(tx.playedSeconds(player, 7), 660);
    });
    single().transact([&](StorageTransaction& tx) {
      EXPECT_EQ(tx.sessionsOf(player).size(), 2u);
      EXPECT_EQ(tx.playedSeconds(player, 7), 660);
    });
  }
}

// Storing a credential drops that player's credentials expired by then, and nothing else.
TEST_P(StorageTransactions, AStoredCredentialTakesThePlayersExpiredOnesAway) {
  const std::int64_t ana = account("ana"), ben = account("ben");
  single().transact([&](StorageTransaction& tx) {
    tx.insertCredential(ana, "ana-expired", 0, 100);
    tx.insertCredential(ana, "ana-valid", 0, 1000);
    tx.insertCredential(ben, "ben-expired", 0, 100);
  });
  single().transact([&](StorageTransaction& tx) { tx.insertCredential(ana, "ana-new", 200, 2000); });
  // Asked as of a time before any expiry, so a row that is still there shows.
  single().transact([&](StorageTransaction& tx) {
    EXPECT_FALSE(tx.credentialOwner("ana-expired", 0));
    EXPECT_EQ(tx.credentialOwner("ana-valid", 0), ana);
    EXPECT_EQ(tx.credentialOwner("ana-new", 0), ana);
    EXPECT_EQ(tx.credentialOwner("ben-expired", 0), ben);
  });
}

// A connection the database ended (a restart, an administrator) fails the request that finds it
// so; the next one runs on a new connection, which prepares its statements again.
TEST_P(StorageTransactions, AConnectionTheDatabaseEndedIsMadeAgain) {
  if (GetParam() != Backend::Postgres) GTEST_SKIP() << "a PostgreSQL connection";
#ifdef VUM_SERVER_WITH_POSTGRES
  const std::int64_t player = account("ada");
  single().transact([&](StorageTransaction& tx) {
    tx.insertSession(session(player, "2026-01-01", 60));
    EXPECT_EQ(tx.playedSeconds(player, 7), 60);
  });
  PGconn* admin = PQconnectdb(config_.postgresConnection.c_str());
  PGresult* ended = PQexec(admin, (std::string("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE "
                                               "application_name = '") +
                                   SINGLE_NAME + "'")
                                      .c_str());
  ASSERT_EQ(PQresultStatus(ended), PGRES_TUPLES_OK) << PQerrorMessage(admin);
  ASSERT_EQ(PQntuples(ended), 1);
  EXPECT_STREQ(PQgetvalue(ended, 0, 0), "t");
  PQclear(ended);
  PQfinish(admin);

  EXPECT_THROW(single().transact([&](StorageTransaction& tx) { tx.insertSession(session(player, "2026-01-02", 600)); }),
               StorageError);
  for (const char* day : {"2026-01-03", "2026-01-04"}) {
    single().transact([&](StorageTransaction& tx) {
      EXPECT_TRUE(tx.insertSession(session(player, day, 600)));
      EXPECT_FALSE(tx.insertSession(session(player, day, 600)));
    });
  }
  single().transact([&](StorageTransaction& tx) {
    EXPECT_EQ(tx.sessionsOf(player).size(), 3u);
    EXPECT_EQ(tx.playedSeconds(player, 7), 1260);
  });
#endif
}

INSTANTIATE_TEST_SUITE_P(Storage, StorageTransactions, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace server_tests
