#include "server/SqliteStorage.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/GatheredLogWrites.h"
#include "server/ServerLog.h"
#include "server/StorageSchema.h"

namespace vum::server {

namespace {

class Statement {
 public:
  Statement(SqliteStorage& storage, const char* sql) : storage_(storage), stmt_(storage.statement(sql)) {}
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement& bind(const std::string& v) {
    check(sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(const std::optional<std::string>& v) {
    if (!v) {
      check(sqlite3_bind_null(stmt_, ++index_));
      return *this;
    }
    return bind(*v);
  }
  Statement& bind(std::int64_t v) {
    check(sqlite3_bind_int64(stmt_, ++index_, v));
    return *this;
  }
  Statement& bind(int v) { return bind(static_cast<std::int64_t>(v)); }
  Statement& bind(bool v) { return bind(static_cast<std::int64_t>(v ? 1 : 0)); }
  // True while a row is there.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) throw ConstraintViolation(sqlite3_errmsg(storage_.db()));
    throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(storage_.db()));
  }
  void run() {
    while (step()) {
    }
  }
  std::string text(int column) const {
    auto p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }
  std::optional<std::string> optionalText(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return text(column);
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  int changes() const { return sqlite3_changes(storage_.db()); }

  struct ConstraintViolation : StorageError {
    using StorageError::StorageError;
  };

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) throw StorageError(std::string("SQLite bind: ") + sqlite3_errmsg(storage_.db()));
  }
  SqliteStorage& storage_;
  sqlite3_stmt* stmt_;
  int index_ = 0;
};

// A request thread sleeps in the kernel until its word changes: without the spinning and
// yielding of std::atomic::wait, which on busy processors hands them to other work.
void sleepWhile(std::atomic<int>& word, int seen) {
  static_assert(sizeof(std::atomic<int>) == sizeof(int));
  while (word.load(std::memory_order_acquire) == seen)
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

// Only the kernel's futex call touches the address here, after the store: the thread woken may
// already have freed the word.
void wakeSleeper(std::atomic<int>& word) {
  ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

AccountRow readAccount(const Statement& s) {
  AccountRow a;
  a.id = s.integer(0);
  a.username = s.text(1);
  a.passwordHash = s.text(2);
  a.avatar = s.text(3);
  a.edad = s.text(4);
  a.status = s.text(5);
  a.gender = static_cast<int>(s.integer(6));
  a.privacyAccepted = s.integer(7) != 0;
  a.recoveryType = static_cast<int>(s.integer(8));
  a.questionIndex = static_cast<int>(s.integer(9));
  a.answerHash = s.text(10);
  a.answerSealed = s.text(11);
  a.answerHashes = {s.text(12), s.text(13), s.text(14)};
  a.failedLogins = static_cast<int>(s.integer(15));
  a.lockedUntil = s.integer(16);
  return a;
}

class SqliteTransaction : public StorageTransaction {
 public:
  explicit SqliteTransaction(SqliteStorage& storage) : s_(storage) {}

  std::optional<AccountRow> findAccountByName(const std::string& username) override {
    static const std::string sql = std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE username = ?";
    Statement st(s_, sql.c_str());
    st.bind(username);
    if (!st.step()) return std::nullopt;
    return readAccount(st);
  }

  std::optional<AccountRow> findAccountById(std::int64_t id) override {
    static const std::string sql = std::string("SELECT ") + ACCOUNT_COLUMNS + " FROM accounts WHERE id = ?";
    Statement st(s_, sql.c_str());
    st.bind(id);
    if (!st.step()) return std::nullopt;
    return readAccount(st);
  }

  std::optional<std::int64_t> insertAccount(const AccountRow& a) override {
    Statement st(s_,
                 "INSERT INTO accounts (username, password_hash, avatar, edad, status, gender, privacy_accepted, "
                 "recovery_type, question_index, answer_hash, answer_sealed, answer_hash_1, answer_hash_2, "
                 "answer_hash_3) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (username) DO NOTHING");
    st.bind(a.username).bind(a.passwordHash).bind(a.avatar).bind(a.edad).bind(a.status).bind(a.gender);
    st.bind(a.privacyAccepted).bind(a.recoveryType).bind(a.questionIndex).bind(a.answerHash).bind(a.answerSealed);
    st.bind(a.answerHashes[0]).bind(a.answerHashes[1]).bind(a.answerHashes[2]);
    st.run();
    if (st.changes() == 0) return std::nullopt;
    return sqlite3_last_insert_rowid(s_.db());
  }

  int recordFailedLogin(std::int64_t id, int maxFailures, std::int64_t now, std::int64_t lockUntil) override {
    Statement st(s_, RECORD_FAILED_CHECK_SQL);
    st.bind(now).bind(maxFailures).bind(lockUntil).bind(id);
    int count = st.step() ? static_cast<int>(st.integer(0)) : 0;
    st.run();
    return count;
  }

  bool clearFailedLogins(std::int64_t id, std::int64_t now) override {
    Statement st(s_, CLEAR_FAILED_CHECKS_SQL);
    st.bind(id).bind(now).run();
    return st.changes() > 0;
  }

  void updatePassword(std::int64_t id, const std::string& passwordHash) override {
    Statement st(s_, "UPDATE accounts SET password_hash = ? WHERE id = ?");
    st.bind(passwordHash).bind(id).run();
  }

  bool replacePasswordHash(std::int64_t id, const std::string& current, const std::string& replacement) override {
    Statement st(s_, "UPDATE accounts SET password_hash = ? WHERE id = ? AND password_hash = ?");
    st.bind(replacement).bind(id).bind(current).run();
    return st.changes() > 0;
  }

  bool deleteAccount(std::int64_t id) override {
    {
      Statement st(s_, "DELETE FROM sessions WHERE player_id = ?");
      st.bind(id).run();
    }
    {
      Statement st(s_, "DELETE FROM reset_grants WHERE player_id = ?");
      st.bind(id).run();
    }
    revokeCredentials(id, "");
    {
      Statement st(s_, "DELETE FROM play_totals WHERE player_id = ?");
      st.bind(id).run();
    }
    Statement st(s_, "DELETE FROM accounts WHERE id = ?");
    st.bind(id).run();
    return st.changes() > 0;
  }

  void grantReset(std::int64_t id, std::int64_t now) override {
    Statement st(s_,
                 "INSERT INTO reset_grants (player_id, granted_at) VALUES (?, ?) ON CONFLICT (player_id) DO UPDATE "
                 "SET granted_at = excluded.granted_at");
    st.bind(id).bind(now).run();
  }

  bool takeResetGrant(std::int64_t id, std::int64_t notBefore) override {
    Statement st(s_, "DELETE FROM reset_grants WHERE player_id = ? AND granted_at >= ?");
    st.bind(id).bind(notBefore).run();
    return st.changes() > 0;
  }

  void insertCredential(std::int64_t playerId, const std::string& hash, std::int64_t now,
                        std::int64_t expiresAt) override {
    {
      Statement st(s_, "DELETE FROM player_credentials WHERE player_id = ? AND expires_at <= ?");
      st.bind(playerId).bind(now).run();
    }
    Statement st(s_, "INSERT INTO player_credentials (credential_hash, player_id, expires_at) VALUES (?, ?, ?)");
    st.bind(hash).bind(playerId).bind(expiresAt).run();
  }

  std::optional<std::int64_t> credentialOwner(const std::string& hash, std::int64_t now) override {
    Statement st(s_, "SELECT player_id FROM player_credentials WHERE credential_hash = ? AND expires_at > ?");
    st.bind(hash).bind(now);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
  }

  void revokeCredentials(std::int64_t playerId, const std::string& keep) override {
    Statement st(s_, "DELETE FROM player_credentials WHERE player_id = ? AND credential_hash <> ?");
    st.bind(playerId).bind(keep).run();
  }

  bool insertSession(const SessionRow& r) override {
    static const std::string sql = std::string("INSERT INTO sessions (") + SESSION_COLUMNS +
                                   ") VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (" + SESSION_KEY + ") DO NOTHING";
    Statement st(s_, sql.c_str());
    st.bind(r.playerId).bind(r.gameId).bind(r.gameInfoJson).bind(r.gameData).bind(r.dateStart).bind(r.dateEnd);
    st.bind(r.userAgent).bind(r.playedSeconds).run();
    if (st.changes() == 0) return false;
    // The running total keeps the trophy count one lookup away, however many sessions there are.
    Statement total(s_,
                    "INSERT INTO play_totals (player_id, game_id, played_seconds) VALUES (?, ?, ?) ON CONFLICT "
                    "(player_id, game_id) DO UPDATE SET played_seconds = play_totals.played_seconds + "
                    "excluded.played_seconds");
    total.bind(r.playerId).bind(r.gameId).bind(r.playedSeconds).run();
    return true;
  }

  std::int64_t playedSeconds(std::int64_t playerId, int gameId) override {
    Statement st(s_, "SELECT played_seconds FROM play_totals WHERE player_id = ? AND game_id = ?");
    st.bind(playerId).bind(gameId);
    return st.step() ? st.integer(0) : 0;
  }

  std::optional<std::pair<std::string, std::string>> newestGameData(std::int64_t playerId, int gameId) override {
    Statement st(s_,
                 "SELECT game_data, date_end FROM sessions WHERE player_id = ? AND game_id = ? AND game_data IS NOT "
                 "NULL ORDER BY date_end DESC, id DESC LIMIT 1");
    st.bind(playerId).bind(gameId);
    if (!st.step()) return std::nullopt;
    return std::make_pair(st.text(0), st.text(1));
  }

  std::vector<std::pair<int, std::int64_t>> playTotalsOf(std::int64_t playerId) override {
    Statement st(s_, "SELECT game_id, played_seconds FROM play_totals WHERE player_id = ? ORDER BY game_id");
    st.bind(playerId);
    std::vector<std::pair<int, std::int64_t>> totals;
    while (st.step()) totals.emplace_back(static_cast<int>(st.integer(0)), st.integer(1));
    return totals;
  }

  std::int64_t purgeSessionsEndedBefore(const std::string& dateEnd) override {
    Statement st(s_, PURGE_SESSIONS_SQL);
    st.bind(dateEnd).run();
    return st.changes();
  }

  std::vector<SessionRow> sessionsOf(std::int64_t playerId) override {
    static const std::string sql =
        std::string("SELECT ") + SESSION_COLUMNS + " FROM sessions WHERE player_id = ? ORDER BY id";
    Statement st(s_, sql.c_str());
    st.bind(playerId);
    std::vector<SessionRow> rows;
    while (st.step()) {
      SessionRow r;
      r.playerId = st.integer(0);
      r.gameId = static_cast<int>(st.integer(1));
      r.gameInfoJson = st.text(2);
      r.gameData = st.optionalText(3);
      r.dateStart = st.text(4);
      r.dateEnd = st.text(5);
      r.userAgent = st.text(6);
      r.playedSeconds = st.integer(7);
      rows.push_back(std::move(r));
    }
    return rows;
  }

  void setLatestVersion(const LatestVersionRow& r) override {
    Statement st(s_,
                 "INSERT INTO latest_versions (game_id, os, version, store_link) VALUES (?, ?, ?, ?) ON CONFLICT "
                 "(game_id, os) DO UPDATE SET version = excluded.version, store_link = excluded.store_link");
    st.bind(r.gameId).bind(r.os).bind(r.version).bind(r.storeLink).run();
  }

  std::vector<LatestVersionRow> latestVersions(int gameId) override {
    Statement st(s_, "SELECT game_id, os, version, store_link FROM latest_versions WHERE game_id = ? ORDER BY os");
    st.bind(gameId);
    std::vector<LatestVersionRow> rows;
    while (st.step()) rows.push_back({static_cast<int>(st.integer(0)), st.text(1), st.text(2), st.text(3)});
    return rows;
  }

 private:
  SqliteStorage& s_;
};

}  // namespace

namespace {

// The database holds the password hashes: it and its log and shared-memory files are for the
// server's own user only. SQLite gives the log and shared-memory files the mode of the database
// file, so the database is made owner-only before SQLite first opens it; files an older server
// made with wider modes are narrowed, with a line saying so.
void keepOwnerOnly(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw StorageError("cannot open " + file.string() + ": " + std::strerror(errno));
  ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = file.string() + suffix;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || (st.st_mode & 077) == 0) continue;
    if (::chmod(name.c_str(), st.st_mode & 0700) != 0)
      throw StorageError("cannot make " + name + " owner-only: " + std::strerror(errno));
    ServerLog::write("made " + name + " readable by its owner only");
  }
}

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file, bool fullSync)
    : logFile_(file.string() + "-wal"), fullSync_(fullSync) {
  keepOwnerOnly(file);
  // The writer appends a commit's log pages with one system call (see GatheredLogWrites.h).
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      gatheredLogWritesVfs()) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw StorageError("cannot open " + file.string() + ": " + message);
  }
  // The admin command line may write while a server runs on the same file.
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode = WAL");
  // SQLite itself syncs the log only before a checkpoint (and the database file after one); with
  // full sync, this class syncs the log after each commit (see transact).
  exec("PRAGMA synchronous = NORMAL");
  exec("PRAGMA foreign_keys = ON");
  exec("PRAGMA cache_size = -65536");
  createSchema();

  // Checkpoints (copying the log back into the database file, with two disk syncs) run on a
  // connection and thread of their own, so commits do not wait for them.
  if (sqlite3_open_v2(file.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string message = checkpointDb_ ? sqlite3_errmsg(checkpointDb_) : "out of memory";
    sqlite3_close(checkpointDb_);
    sqlite3_close(db_);
    throw StorageError("cannot open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(checkpointDb_, 5000);
  // A connection opens the write-ahead log only when it first reads: until then a checkpoint
  // on it does nothing at all and says so only by its -1 counts.
  if (sqlite3_exec(checkpointDb_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(checkpointDb_);
    sqlite3_close(checkpointDb_);
    sqlite3_close(db_);
    throw StorageError("cannot open " + file.string() + ": " + message);
  }
  sqlite3_wal_hook(db_, &SqliteStorage::afterCommit, this);
  checkpointer_ = std::thread([this] { checkpointWhenAsked(); });
}

SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard lock(checkpointMutex_);
    stopCheckpoints_ = true;
  }
  checkpointWanted_.notify_all();
  checkpointer_.join();
  sqlite3_close(checkpointDb_);
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

int SqliteStorage::afterCommit(void* self, sqlite3* db, const char* name, int logPages) {
  auto& storage = *static_cast<SqliteStorage*>(self);
  // The checkpointer copies what was written before it started, so under a steady stream of
  // commits it may never see the log's end, and only a checkpoint that reached the end lets the
  // log start over. When the log grows that far, the committing connection, the only writer,
  // finishes the checkpoint itself; most pages have been copied by then. The checkpointer is not
  // asked any more meanwhile: SQLite runs one checkpoint at a time, and this one must not find
  // it busy.
  if (logPages >= LOG_PAGES_BEFORE_WAITING) {
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
  }
  // Asked once per that many new pages, not after every commit: a page written again before
  // the next checkpoint is copied once.
  const int step = logPages / LOG_PAGES_FOR_CHECKPOINT;
  if (step == storage.checkpointStep_) return SQLITE_OK;
  storage.checkpointStep_ = step;  // smaller once the log has started over
  if (step > 0) {
    std::lock_guard lock(storage.checkpointMutex_);
    storage.checkpointDue_ = true;
    storage.checkpointWanted_.notify_one();
  }
  return SQLITE_OK;
}

void SqliteStorage::checkpointWhenAsked() {
  std::unique_lock lock(checkpointMutex_);
  for (;;) {
    checkpointWanted_.wait(lock, [this] { return checkpointDue_ || stopCheckpoints_; });
    if (stopCheckpoints_) return;
    checkpointDue_ = false;
    lock.unlock();
    // Failures (a busy database) leave the log as it is; the next commit asks again.
    sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

// A database made when sessions were kept once per player, game and start has that key as a
// constraint of the table, which SQLite cannot drop: the table is made anew under the current
// key and its rows, ids included, copied over, all in one transaction.
void SqliteStorage::createSchema() {
  exec("BEGIN IMMEDIATE");
  try {
    bool oldKey = false;
    {
      Statement st(*this,
                   "SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = 'sessions' AND name LIKE "
                   "'sqlite_autoindex_sessions%'");
      oldKey = st.step();
    }
    if (oldKey) exec("DROP INDEX IF EXISTS sessions_by_end; ALTER TABLE sessions RENAME TO sessions_before_rekey");
    exec(schemaSql(SqlDialect::Sqlite).c_str());
    if (oldKey) {
      const std::string copy = std::string("INSERT INTO sessions (id, ") + SESSION_COLUMNS + ") SELECT id, " +
                               SESSION_COLUMNS + " FROM sessions_before_rekey";
      exec(copy.c_str());
      // The ids carry over, so sessions stored from now on still come after every earlier one
      // by id (the newest save is found by id among equal end dates): a new row id is one more
      // than the largest.
      exec("DROP TABLE sessions_before_rekey");
      ServerLog::write("sessions are now kept once per player, game, start and end");
    }
    exec("COMMIT");
  } catch (...) {
    char* ignored = nullptr;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &ignored);
    sqlite3_free(ignored);
    throw;
  }
}

void SqliteStorage::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw StorageError("SQLite: " + message);
  }
}

sqlite3_stmt* SqliteStorage::statement(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    throw StorageError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_));
  statements_.emplace(sql, stmt);
  return stmt;
}

void SqliteStorage::transact(const std::function<void(StorageTransaction&)>& work) {
  Pending mine;
  mine.work = &work;
  std::unique_lock lock(mutex_);
  if (syncError_) std::rethrow_exception(syncError_);
  waiting_.push_back(&mine);
  // Any waiting request thread does the next job that is due: commit what is waiting when no
  // commit runs, sync the log when commits wait for it and no sync runs. So the sync of one
  // group and the commit of the next overlap. A thread is woken only when its request is done
  // or a job is left for it, not at every commit; and the requests a job finishes are woken
  // once the lock is let go, so that they do not wake only to wait for it.
  std::vector<Pending*> finished;
  // Wakes a thread for each job that is due and that this one may not get to next. The thread
  // woken is in a list, so it cannot finish and leave meanwhile (see wakeFinished).
  auto handOff = [&] {
    auto wake = [](Pending* p) {
      p->signal.fetch_add(1, std::memory_order_relaxed);
      wakeSleeper(p->signal);
    };
    if (!committing_ && !waiting_.empty() && waiting_.front() != &mine) wake(waiting_.front());
    if (!syncing_ && synced_ < written_)
      for (auto* p : unsynced_)
        if (p != &mine) {
          wake(p);
          break;
        }
  };
  for (;;) {
    if (mine.signal.load(std::memory_order_acquire) == Pending::FINISHED) break;
    if (syncError_ && !waiting_.empty()) {
      // Work that came before the storage failed is not run: it could not be made durable.
      for (auto* p : waiting_) {
        p->error = syncError_;
        finished.push_back(p);
      }
      waiting_.clear();
    } else if (!committing_ && !waiting_.empty()) {
      committing_ = true;
      std::vector<Pending*> batch;
      batch.swap(waiting_);
      lock.unlock();
      bool wrote = commitTogether(batch);
      lock.lock();
      // A group that wrote nothing still waits for the commits before it, which it may have read.
      std::uint64_t due = wrote && fullSync_ ? ++written_ : written_;
      for (auto* p : batch) {
        p->needsSync = due;
        if (!p->error && due > synced_ && syncError_) p->error = syncError_;
        if (p->error || due <= synced_)
          finished.push_back(p);
        else
          unsynced_.push_back(p);
      }
      committing_ = false;
    } else if (!syncing_ && synced_ < written_ && !syncError_) {
      syncing_ = true;
      std::uint64_t covered = written_;
      lock.unlock();
      std::exception_ptr error;
      try {
        syncLog();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      // After a failed sync, the log may have lost frames that later commits build on: nothing
      // written from here on could be promised, so this storage refuses work until restarted.
      if (error) syncError_ = error;
      std::erase_if(unsynced_, [&](Pending* p) {
        if (p->needsSync > covered && !error) return false;
        p->error = error;
        finished.push_back(p);
        return true;
      });
      synced_ = covered;
      syncing_ = false;
    } else {
      // Nothing to do: wait to be finished or handed a job.
      const int seen = mine.signal.load(std::memory_order_acquire);
      lock.unlock();
      if (seen != Pending::FINISHED) sleepWhile(mine.signal, seen);
      lock.lock();
      continue;
    }
    handOff();
    lock.unlock();
    wakeFinished(finished, &mine);
    lock.lock();
  }
  // This thread may have been handed a job just before it was finished: it passes it on.
  handOff();
  lock.unlock();
  if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteStorage::wakeFinished(std::vector<Pending*>& finished, Pending* mine) {
  // Taken out of every list under the lock, so nothing else touches them any more; the store is
  // the last access to each, since its thread may return and free it as soon as it sees it.
  for (auto* p : finished) {
    p->signal.store(Pending::FINISHED, std::memory_order_release);
    if (p != mine) wakeSleeper(p->signal);
  }
  finished.clear();
}

void SqliteStorage::syncLog() {
  int fd = ::open(logFile_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No log file: SQLite has moved everything into the database file and synced it.
    if (errno == ENOENT) return;
    throw StorageError("cannot open " + logFile_.string() + ": " + std::strerror(errno));
  }
  int rc = ::fdatasync(fd);
  int error = errno;
  ::close(fd);
  if (rc != 0) throw StorageError("cannot sync " + logFile_.string() + ": " + std::strerror(error));
}

void SqliteStorage::step(const char* sql) {
  sqlite3_stmt* stmt = statement(sql);
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
}

bool SqliteStorage::commitTogether(std::vector<Pending*>& batch) {
  // The transaction and savepoint statements run for every request: prepared once, like the rest.
  try {
    step("BEGIN IMMEDIATE");
  } catch (...) {
    for (auto* p : batch) p->error = std::current_exception();
    return false;
  }
  const auto changesBefore = sqlite3_total_changes64(db_);
  SqliteTransaction tx(*this);
  for (auto* p : batch) {
    try {
      step("SAVEPOINT request");
      try {
        (*p->work)(tx);
        step("RELEASE request");
      } catch (...) {
        p->error = std::current_exception();
        step("ROLLBACK TO request");
        step("RELEASE request");
      }
    } catch (...) {
      if (!p->error) p->error = std::current_exception();
    }
  }
  try {
    step("COMMIT");
  } catch (...) {
    auto error = std::current_exception();
    char* ignored = nullptr;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &ignored);
    sqlite3_free(ignored);
    for (auto* p : batch)
      if (!p->error) p->error = error;
    return false;
  }
  return sqlite3_total_changes64(db_) != changesBefore;
}

}  // namespace vum::server
