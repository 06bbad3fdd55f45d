#include "server/PostgresStorage.h"

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "server/StorageSchema.h"

namespace vum::server {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The connection a transaction runs on, and whether its BEGIN has been sent yet: a transaction
// opens with its first statement, BEGIN and that statement travelling together.
struct Link {
  PGconn* conn;
  PostgresStorage::Prepared& prepared;
  bool open = false;
};

[[noreturn]] void fail(PGconn* conn, const std::string& message = {}) {
  throw StorageError("PostgreSQL: " + (message.empty() ? std::string(PQerrorMessage(conn)) : message));
}

// One parameterized statement: values are bound as text parameters ($1, $2 ...), never written
// into the SQL. Each connection prepares a statement at its first use and runs it by name after,
// so it is parsed and planned once per connection instead of at every request.
class Query {
 public:
  Query(Link& link, std::string sql) : link_(link), sql_(std::move(sql)) {}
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
    PGconn* conn = link_.conn;
    auto named = link_.prepared.find(sql_);
    const bool fresh = named == link_.prepared.end();
    const std::string name = fresh ? "q" + std::to_string(link_.prepared.size()) : named->second;
    if (!link_.open) return runOpening(name, fresh, params);
    if (fresh) {
      Result made(PQprepare(conn, name.c_str(), sql_.c_str(), 0, nullptr), &PQclear);
      if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) fail(conn);
      link_.prepared.emplace(sql_, name);
    }
    Result r(PQexecPrepared(conn, name.c_str(), static_cast<int>(params.size()), params.data(), nullptr, nullptr, 0),
             &PQclear);
    auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(conn);
    return r;
  }

 private:
  // BEGIN, the statement's preparation when it is new, and the statement itself in one pipeline:
  // one round trip to the database where there were up to three.
  Result runOpening(const std::string& name, bool fresh, const std::vector<const char*>& params) {
    PGconn* conn = link_.conn;
    if (!PQenterPipelineMode(conn)) fail(conn);
    link_.open = true;
    int sent = 0;
    bool queued = true;
    auto send = [&](int accepted) {
      queued = queued && accepted == 1;
      sent += queued ? 1 : 0;
    };
    send(PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (queued && fresh) send(PQsendPrepare(conn, name.c_str(), sql_.c_str(), 0, nullptr));
    if (queued)
      send(
          PQsendQueryPrepared(conn, name.c_str(), static_cast<int>(params.size()), params.data(), nullptr, nullptr, 0));
    queued = queued && PQpipelineSync(conn) == 1;
    std::string error = queued ? "" : PQerrorMessage(conn);
    // Each statement's results end with a null; the sync's result closes the pipeline. Whatever
    // failed, everything sent is read, so the connection leaves pipeline mode clean.
    std::vector<ExecStatusType> statuses;
    Result last(nullptr, &PQclear);
    for (int nulls = 0; queued && nulls <= sent;) {
      Result r(PQgetResult(conn), &PQclear);
      if (!r) {
        ++nulls;
        continue;
      }
      auto status = PQresultStatus(r.get());
      if (status == PGRES_PIPELINE_SYNC) break;
      statuses.push_back(status);
      if (status == PGRES_FATAL_ERROR && error.empty()) error = PQresultErrorMessage(r.get());
      last = std::move(r);
    }
    const bool exited = PQexitPipelineMode(conn) == 1;
    if (fresh && statuses.size() >= 2 && statuses[1] == PGRES_COMMAND_OK) link_.prepared.emplace(sql_, name);
    if (!exited && error.empty()) error = PQerrorMessage(conn);
    if (!error.empty()) fail(conn, error);
    auto status = last ? PQresultStatus(last.get()) : PGRES_FATAL_ERROR;
    if (statuses.size() != static_cast<std::size_t>(sent) || (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK))
      fail(conn, "the statement's result did not arrive");
    return last;
  }

  Link& link_;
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
  PostgresTransaction(PGconn* conn, PostgresStorage::Prepared& prepared) : link_{conn, prepared} {}

  // Whether a statement has run, and so BEGIN with it.
  bool open() const { return link_.open; }

  std::optional<AccountRow> findAccountByName(const std::string& username) override {
    auto r = Query(link_, std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE username = $1")
                 .bind(username)
                 .run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return readAccount(r);
  }

  std::optional<AccountRow> findAccountById(std::int64_t id) override {
    auto r = Query(link_, std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE id = $1").bind(id).run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return readAccount(r);
  }

  std::optional<std::int64_t> insertAccount(const AccountRow& a) override {
    Query q(link_,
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
    auto r = Query(link_, RECORD_FAILED_CHECK_SQL).bind(now).bind(maxFailures).bind(lockUntil).bind(id).run();
    return PQntuples(r.get()) ? static_cast<int>(integer(r, 0, 0)) : 0;
  }

  bool clearFailedLogins(std::int64_t id, std::int64_t now) override {
    return changes(Query(link_, CLEAR_FAILED_CHECKS_SQL).bind(id).bind(now).run()) > 0;
  }

  void updatePassword(std::int64_t id, const std::string& passwordHash) override {
    Query(link_, "UPDATE accounts SET password_hash = $1 WHERE id = $2").bind(passwordHash).bind(id).run();
  }

  bool replacePasswordHash(std::int64_t id, const std::string& current, const std::string& replacement) override {
    return changes(Query(link_, "UPDATE accounts SET password_hash = $1 WHERE id = $2 AND password_hash = $3")
                       .bind(replacement)
                       .bind(id)
                       .bind(current)
                       .run()) > 0;
  }

  bool deleteAccount(std::int64_t id) override {
    Query(link_, "DELETE FROM sessions WHERE player_id = $1").bind(id).run();
    Query(link_, "DELETE FROM reset_grants WHERE player_id = $1").bind(id).run();
    revokeCredentials(id, "");
    Query(link_, "DELETE FROM play_totals WHERE player_id = $1").bind(id).run();
    std::erase_if(totals_, [id](const auto& total) { return total.first.first == id; });
    return changes(Query(link_, "DELETE FROM accounts WHERE id = $1").bind(id).run()) > 0;
  }

  void grantReset(std::int64_t id, std::int64_t now) override {
    Query(link_,
          "INSERT INTO reset_grants (player_id, granted_at) VALUES ($1, $2) ON CONFLICT (player_id) DO UPDATE SET "
          "granted_at = EXCLUDED.granted_at")
        .bind(id)
        .bind(now)
        .run();
  }

  bool takeResetGrant(std::int64_t id, std::int64_t notBefore) override {
    return changes(Query(link_, "DELETE FROM reset_grants WHERE player_id = $1 AND granted_at >= $2")
                       .bind(id)
                       .bind(notBefore)
                       .run()) > 0;
  }

  void insertCredential(std::int64_t playerId, const std::string& hash, std::int64_t now,
                        std::int64_t expiresAt) override {
    // One statement: the expired ones go as the new one comes.
    Query(link_,
          "WITH expired AS (DELETE FROM player_credentials WHERE player_id = $2 AND expires_at <= $4) INSERT INTO "
          "player_credentials (credential_hash, player_id, expires_at) VALUES ($1, $2, $3)")
        .bind(hash)
        .bind(playerId)
        .bind(expiresAt)
        .bind(now)
        .run();
  }

  std::optional<std::int64_t> credentialOwner(const std::string& hash, std::int64_t now) override {
    auto r = Query(link_, "SELECT player_id FROM player_credentials WHERE credential_hash = $1 AND expires_at > $2")
                 .bind(hash)
                 .bind(now)
                 .run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return integer(r, 0, 0);
  }

  void revokeCredentials(std::int64_t playerId, const std::string& keep) override {
    Query(link_, "DELETE FROM player_credentials WHERE player_id = $1 AND credential_hash <> $2")
        .bind(playerId)
        .bind(keep)
        .run();
  }

  bool insertSession(const SessionRow& s) override {
    // The session and the running total it adds to in one statement: the total keeps the trophy
    // count one lookup away however many sessions there are, and changes only when the session
    // was new.
    Query q(link_, std::string("WITH stored AS (INSERT INTO sessions (") + SESSION_COLUMNS +
                       ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (" + SESSION_KEY +
                       ") DO NOTHING RETURNING player_id, game_id, played_seconds) INSERT INTO play_totals "
                       "(player_id, game_id, played_seconds) SELECT player_id, game_id, played_seconds FROM stored ON "
                       "CONFLICT (player_id, game_id) DO UPDATE SET played_seconds = play_totals.played_seconds + "
                       "EXCLUDED.played_seconds RETURNING played_seconds");
    q.bind(s.playerId).bind(s.gameId).bind(s.gameInfoJson).bind(s.gameData).bind(s.dateStart).bind(s.dateEnd);
    q.bind(s.userAgent).bind(s.playedSeconds);
    auto r = q.run();
    if (PQntuples(r.get()) == 0) return false;
    totals_[{s.playerId, s.gameId}] = integer(r, 0, 0);
    return true;
  }

  std::int64_t playedSeconds(std::int64_t playerId, int gameId) override {
    if (auto known = totals_.find({playerId, gameId}); known != totals_.end()) return known->second;
    auto r = Query(link_, "SELECT played_seconds FROM play_totals WHERE player_id = $1 AND game_id = $2")
                 .bind(playerId)
                 .bind(gameId)
                 .run();
    return PQntuples(r.get()) ? integer(r, 0, 0) : 0;
  }

  std::optional<std::pair<std::string, std::string>> newestGameData(std::int64_t playerId, int gameId) override {
    auto r = Query(link_,
                   "SELECT game_data, date_end FROM sessions WHERE player_id = $1 AND game_id = $2 AND game_data IS "
                   "NOT NULL ORDER BY date_end DESC, id DESC LIMIT 1")
                 .bind(playerId)
                 .bind(gameId)
                 .run();
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return std::make_pair(text(r, 0, 0), text(r, 0, 1));
  }

  std::vector<std::pair<int, std::int64_t>> playTotalsOf(std::int64_t playerId) override {
    auto r = Query(link_, "SELECT game_id, played_seconds FROM play_totals WHERE player_id = $1 ORDER BY game_id")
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
    Query(link_, "SELECT pg_advisory_xact_lock(726174)").run();
    return changes(Query(link_, PURGE_SESSIONS_SQL).bind(dateEnd).run());
  }

  std::vector<SessionRow> sessionsOf(std::int64_t playerId) override {
    auto r = Query(link_, std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions WHERE player_id = $1 ORDER BY id")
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
    Query(link_,
          "INSERT INTO latest_versions (game_id, os, version, store_link) VALUES ($1, $2, $3, $4) ON CONFLICT "
          "(game_id, os) DO UPDATE SET version = EXCLUDED.version, store_link = EXCLUDED.store_link")
        .bind(v.gameId)
        .bind(v.os)
        .bind(v.version)
        .bind(v.storeLink)
        .run();
  }

  std::vector<LatestVersionRow> latestVersions(int gameId) override {
    auto r = Query(link_, "SELECT game_id, os, version, store_link FROM latest_versions WHERE game_id = $1 ORDER BY os")
                 .bind(gameId)
                 .run();
    std::vector<LatestVersionRow> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      rows.push_back({static_cast<int>(integer(r, i, 0)), text(r, i, 1), text(r, i, 2), text(r, i, 3)});
    return rows;
  }

 private:
  Link link_;
  // The played totals this transaction has changed, as its own statements returned them: their
  // rows stay locked by it until it ends, so no other transaction can have changed them since.
  std::map<std::pair<std::int64_t, int>, std::int64_t> totals_;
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
  PostgresTransaction tx(conn, prepared);
  try {
    work(tx);
    // A failed statement whose error the work caught would make COMMIT a silent rollback.
    if (PQtransactionStatus(conn) == PQTRANS_INERROR) throw StorageError("PostgreSQL: the transaction failed");
    if (tx.open()) exec(conn, "COMMIT");
  } catch (...) {
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF) {
      // A pipeline left half read: only a new session puts the connection in a known state.
      PQreset(conn);
      prepared.clear();
    } else if (PQtransactionStatus(conn) != PQTRANS_IDLE) {
      PQclear(PQexec(conn, "ROLLBACK"));
    }
    throw;
  }
}

}  // namespace vum::server
