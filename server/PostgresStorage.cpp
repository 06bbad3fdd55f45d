#include "server/PostgresStorage.h"

#include <libpq-fe.h>

#include <memory>

#include "server/StorageSchema.h"

namespace vum::server {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// One parameterized statement: values are bound as text parameters ($1, $2 ...), never written
// into the SQL. Each connection prepares a statement at its first use and runs it by name after,
// so it is parsed and planned once per connection instead of at every request.
class Query {
 public:
  Query(PGconn* conn, PostgresStorage::Prepared& prepared, std::string sql)
      : conn_(conn), prepared_(prepared), sql_(std::move(sql)) {}
  Query& bind(const std::string& v) {
    values_.push_back(v);
    nulls_.push_back(false);
    return *this;
  }
  Query& bind(const std::optional<std::string>& v) {
    values_.push_back(v.value_or(""));
    nulls_.push_back(!v);
    return *this;
  }
  Query& bind(std::int64_t v) { return bind(std::to_string(v)); }
  Query& bind(int v) { return bind(std::to_string(v)); }
  Query& bind(bool v) { return bind(std::string(v ? "1" : "0")); }

  Result run() {
    std::vector<const char*> params;
    for (std::size_t i = 0; i < values_.size(); ++i) params.push_back(nulls_[i] ? nullptr : values_[i].c_str());
    auto named = prepared_.find(sql_);
    if (named == prepared_.end()) {
      std::string name = "q" + std::to_string(prepared_.size());
      Result made(PQprepare(conn_, name.c_str(), sql_.c_str(), 0, nullptr), &PQclear);
      if (PQresultStatus(made.get()) != PGRES_COMMAND_OK)
        throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
      named = prepared_.emplace(sql_, std::move(name)).first;
    }
    Result r(PQexecPrepared(conn_, named->second.c_str(), static_cast<int>(params.size()), params.data(), nullptr,
                            nullptr, 0),
             &PQclear);
    auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    return r;
  }

 private:
  PGconn* conn_;
  PostgresStorage::Prepared& prepared_;
  std::string sql_;
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
};

std::string text(const Result& r, int row, int col) {
  return std::string(PQgetvalue(r.get(), row, col), static_cast<std::size_t>(PQgetlength(r.get(), row, col)));
}
std::int64_t integer(const Result& r, int row, int col) { return std::stoll(text(r, row, col)); }
int changes(const Result& r) {
  const char* n = PQcmdTuples(r.get());
  return n && *n ? std::stoi(n) : 0;
}

void exec(PGconn* conn, const char* sql) {
  Result r(PQexec(conn, sql), &PQclear);
  auto status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(conn));
}

AccountRow readAccount(const Result& r) {
  AccountRow a;
  a.id = integer(r, 0, 0);
  a.username = text(r, 0, 1);
  a.passwordHash = text(r, 0, 2);
  a.avatar = text(r, 0, 3);
  a.edad = text(r, 0, 4);
  a.status = text(r, 0, 5);
  a.gender = static_cast<int>(integer(r, 0, 6));
  a.privacyAccepted = integer(r, 0, 7) != 0;
  a.recoveryType = static_cast<int>(integer(r, 0, 8));
  a.questionIndex = static_cast<int>(integer(r, 0, 9));
  a.answerHash = text(r, 0, 10);
  a.answerSealed = text(r, 0, 11);
  a.answerHashes = {text(r, 0, 12), text(r, 0, 13), text(r, 0, 14)};
  a.failedLogins = static_cast<int>(integer(r, 0, 15));
  a.lockedUntil = integer(r, 0, 16);
  return a;
}

class PostgresTransaction : public StorageTransaction {
 public:
  PostgresTransaction(PGconn* conn, PostgresStorage::Prepared& prepared) : c_(conn), prepared_(prepared) {}

  std::optional<AccountRow> findAccountByName(const std::string& username) override {
    auto r = Query(c_, prepared_, std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE username = $1")
                 .bind(username)
                 .run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return readAccount(r);
  }

  std::optional<AccountRow> findAccountById(std::int64_t id) override {
    auto r =
        Query(c_, prepared_, std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE id = $1").bind(id).run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return readAccount(r);
  }

  std::optional<std::int64_t> insertAccount(const AccountRow& a) override {
    Query q(c_, prepared_,
            "INSERT INTO accounts (username, password_hash, avatar, edad, status, gender, privacy_accepted, "
            "recovery_type, question_index, answer_hash, answer_sealed, answer_hash_1, answer_hash_2, answer_hash_3) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) ON CONFLICT (username) DO NOTHING "
            "RETURNING id");
    q.bind(a.username).bind(a.passwordHash).bind(a.avatar).bind(a.edad).bind(a.status).bind(a.gender);
    q.bind(a.privacyAccepted).bind(a.recoveryType).bind(a.questionIndex).bind(a.answerHash).bind(a.answerSealed);
    q.bind(a.answerHashes[0]).bind(a.answerHashes[1]).bind(a.answerHashes[2]);
    auto r = q.run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return integer(r, 0, 0);
  }

  int recordFailedLogin(std::int64_t id, int maxFailures, std::int64_t now, std::int64_t lockUntil) override {
    auto r = Query(c_, prepared_, RECORD_FAILED_CHECK_SQL).bind(now).bind(maxFailures).bind(lockUntil).bind(id).run();
    return PQntuples(r.get()) ? static_cast<int>(integer(r, 0, 0)) : 0;
  }

  bool clearFailedLogins(std::int64_t id, std::int64_t now) override {
    return changes(Query(c_, prepared_, CLEAR_FAILED_CHECKS_SQL).bind(id).bind(now).run()) > 0;
  }

  void updatePassword(std::int64_t id, const std::string& passwordHash) override {
    Query(c_, prepared_, "UPDATE accounts SET password_hash = $1 WHERE id = $2").bind(passwordHash).bind(id).run();
  }

  bool replacePasswordHash(std::int64_t id, const std::string& current, const std::string& replacement) override {
    return changes(Query(c_, prepared_, "UPDATE accounts SET password_hash = $1 WHERE id = $2 AND password_hash = $3")
                       .bind(replacement)
                       .bind(id)
                       .bind(current)
                       .run()) > 0;
  }

  bool deleteAccount(std::int64_t id) override {
    Query(c_, prepared_, "DELETE FROM sessions WHERE player_id = $1").bind(id).run();
    Query(c_, prepared_, "DELETE FROM reset_grants WHERE player_id = $1").bind(id).run();
    revokeCredentials(id, "");
    Query(c_, prepared_, "DELETE FROM play_totals WHERE player_id = $1").bind(id).run();
    return changes(Query(c_, prepared_, "DELETE FROM accounts WHERE id = $1").bind(id).run()) > 0;
  }

  void grantReset(std::int64_t id, std::int64_t now) override {
    Query(c_, prepared_,
          "INSERT INTO reset_grants (player_id, granted_at) VALUES ($1, $2) ON CONFLICT (player_id) DO UPDATE SET "
          "granted_at = EXCLUDED.granted_at")
        .bind(id)
        .bind(now)
        .run();
  }

  bool takeResetGrant(std::int64_t id, std::int64_t notBefore) override {
    return changes(Query(c_, prepared_, "DELETE FROM reset_grants WHERE player_id = $1 AND granted_at >= $2")
                       .bind(id)
                       .bind(notBefore)
                       .run()) > 0;
  }

  void insertCredential(std::int64_t playerId, const std::string& hash, std::int64_t now,
                        std::int64_t expiresAt) override {
    Query(c_, prepared_, "DELETE FROM player_credentials WHERE player_id = $1 AND expires_at <= $2")
        .bind(playerId)
        .bind(now)
        .run();
    Query(c_, prepared_, "INSERT INTO player_credentials (credential_hash, player_id, expires_at) VALUES ($1, $2, $3)")
        .bind(hash)
        .bind(playerId)
        .bind(expiresAt)
        .run();
  }

  std::optional<std::int64_t> credentialOwner(const std::string& hash, std::int64_t now) override {
    auto r =
        Query(c_, prepared_, "SELECT player_id FROM player_credentials WHERE credential_hash = $1 AND expires_at > $2")
            .bind(hash)
            .bind(now)
            .run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return integer(r, 0, 0);
  }

  void revokeCredentials(std::int64_t playerId, const std::string& keep) override {
    Query(c_, prepared_, "DELETE FROM player_credentials WHERE player_id = $1 AND credential_hash <> $2")
        .bind(playerId)
        .bind(keep)
        .run();
  }

  bool insertSession(const SessionRow& s) override {
    Query q(c_, prepared_,
            std::string("INSERT INTO sessions (") + SESSION_COLUMNS +
                ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (" + SESSION_KEY + ") DO NOTHING");
    q.bind(s.playerId).bind(s.gameId).bind(s.gameInfoJson).bind(s.gameData).bind(s.dateStart).bind(s.dateEnd);
    q.bind(s.userAgent).bind(s.playedSeconds);
    if (changes(q.run()) == 0) return false;
    // The running total keeps the trophy count one lookup away, however many sessions there are.
    Query(c_, prepared_,
          "INSERT INTO play_totals (player_id, game_id, played_seconds) VALUES ($1, $2, $3) ON CONFLICT (player_id, "
          "game_id) DO UPDATE SET played_seconds = play_totals.played_seconds + EXCLUDED.played_seconds")
        .bind(s.playerId)
        .bind(s.gameId)
        .bind(s.playedSeconds)
        .run();
    return true;
  }

  std::int64_t playedSeconds(std::int64_t playerId, int gameId) override {
    auto r = Query(c_, prepared_, "SELECT played_seconds FROM play_totals WHERE player_id = $1 AND game_id = $2")
                 .bind(playerId)
                 .bind(gameId)
                 .run();
    return PQntuples(r.get()) ? integer(r, 0, 0) : 0;
  }

  std::optional<std::pair<std::string, std::string>> newestGameData(std::int64_t playerId, int gameId) override {
    auto r = Query(c_, prepared_,
                   "SELECT game_data, date_end FROM sessions WHERE player_id = $1 AND game_id = $2 AND game_data IS "
                   "NOT NULL ORDER BY date_end DESC, id DESC LIMIT 1")
                 .bind(playerId)
                 .bind(gameId)
                 .run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return std::make_pair(text(r, 0, 0), text(r, 0, 1));
  }

  std::vector<std::pair<int, std::int64_t>> playTotalsOf(std::int64_t playerId) override {
    auto r =
        Query(c_, prepared_, "SELECT game_id, played_seconds FROM play_totals WHERE player_id = $1 ORDER BY game_id")
            .bind(playerId)
            .run();
    std::vector<std::pair<int, std::int64_t>> totals;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      totals.emplace_back(static_cast<int>(integer(r, i, 0)), integer(r, i, 1));
    return totals;
  }

  std::int64_t purgeSessionsEndedBefore(const std::string& dateEnd) override {
    // Every server on the database purges at its start and daily after it: one at a time, so two
    // never lock the same old rows in different orders (a deadlock that would fail one of them),
    // and the later one finds the work done. The lock ends with the transaction.
    exec(c_, "SELECT pg_advisory_xact_lock(726174)");
    return changes(Query(c_, prepared_, PURGE_SESSIONS_SQL).bind(dateEnd).run());
  }

  std::vector<SessionRow> sessionsOf(std::int64_t playerId) override {
    auto r = Query(c_, prepared_,
                   std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions WHERE player_id = $1 ORDER BY id")
                 .bind(playerId)
                 .run();
    std::vector<SessionRow> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      SessionRow s;
      s.playerId = integer(r, i, 0);
      s.gameId = static_cast<int>(integer(r, i, 1));
      s.gameInfoJson = text(r, i, 2);
      if (!PQgetisnull(r.get(), i, 3)) s.gameData = text(r, i, 3);
      s.dateStart = text(r, i, 4);
      s.dateEnd = text(r, i, 5);
      s.userAgent = text(r, i, 6);
      s.playedSeconds = integer(r, i, 7);
      rows.push_back(std::move(s));
    }
    return rows;
  }

  void setLatestVersion(const LatestVersionRow& v) override {
    Query(c_, prepared_,
          "INSERT INTO latest_versions (game_id, os, version, store_link) VALUES ($1, $2, $3, $4) ON CONFLICT "
          "(game_id, os) DO UPDATE SET version = EXCLUDED.version, store_link = EXCLUDED.store_link")
        .bind(v.gameId)
        .bind(v.os)
        .bind(v.version)
        .bind(v.storeLink)
        .run();
  }

  std::vector<LatestVersionRow> latestVersions(int gameId) override {
    auto r = Query(c_, prepared_,
                   "SELECT game_id, os, version, store_link FROM latest_versions WHERE game_id = $1 ORDER BY os")
                 .bind(gameId)
                 .run();
    std::vector<LatestVersionRow> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      rows.push_back({static_cast<int>(integer(r, i, 0)), text(r, i, 1), text(r, i, 2), text(r, i, 3)});
    return rows;
  }

 private:
  PGconn* c_;
  PostgresStorage::Prepared& prepared_;
};

}  // namespace

PostgresStorage::PostgresStorage(const std::string& conninfo, std::size_t connections) {
  for (std::size_t i = 0; i < connections; ++i) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string message = PQerrorMessage(conn);
      PQfinish(conn);
      for (auto* c : all_) PQfinish(c);
      throw StorageError("cannot connect to PostgreSQL: " + message);
    }
    all_.push_back(conn);
    idle_.push_back(conn);
    prepared_[conn];
  }
  // Several processes may start at once against one database: the lock keeps their schema
  // creation from colliding.
  PGconn* conn = all_.front();
  exec(conn, "SET client_min_messages = warning");
  exec(conn, "SELECT pg_advisory_lock(726173)");
  try {
    // One transaction: the unique index of the current session key exists before the constraint
    // of the old one (databases made before the end date was part of the key) is dropped.
    exec(conn, ("BEGIN;" + schemaSql(SqlDialect::Postgres) +
                "ALTER TABLE sessions DROP CONSTRAINT IF EXISTS sessions_player_id_game_id_date_start_key; COMMIT")
                   .c_str());
  } catch (...) {
    PQclear(PQexec(conn, "ROLLBACK"));
    exec(conn, "SELECT pg_advisory_unlock(726173)");
    throw;
  }
  exec(conn, "SELECT pg_advisory_unlock(726173)");
}

PostgresStorage::~PostgresStorage() {
  for (auto* c : all_) PQfinish(c);
}

PGconn* PostgresStorage::take() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return !idle_.empty(); });
  PGconn* conn = idle_.back();
  idle_.pop_back();
  return conn;
}

void PostgresStorage::give(PGconn* conn) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
  }
  available_.notify_one();
}

void PostgresStorage::transact(const std::function<void(StorageTransaction&)>& work) {
  PGconn* conn = take();
  struct Return {
    PostgresStorage* self;
    PGconn* conn;
    ~Return() { self->give(conn); }
  } giveBack{this, conn};
  Prepared& prepared = prepared_.at(conn);
  if (PQstatus(conn) != CONNECTION_OK) {
    // A new session: the statements prepared on the old one are gone with it.
    PQreset(conn);
    prepared.clear();
  }
  exec(conn, "BEGIN");
  try {
    PostgresTransaction tx(conn, prepared);
    work(tx);
    exec(conn, "COMMIT");
  } catch (...) {
    PQclear(PQexec(conn, "ROLLBACK"));
    throw;
  }
}

}  // namespace vum::server
