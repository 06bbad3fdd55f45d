#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vum::server {

// SQLite in WAL mode. One connection serves every request thread. SQLite runs one writer at a
// time anyway, and a durable commit costs a disk sync, so requests that arrive while a commit
// is under way are committed together: each request's work runs in a savepoint of its own (all
// or nothing for that request, whatever the others do) inside one database transaction. Every
// statement is prepared once with placeholders and bound; no value enters SQL text.
//
// With full sync, a request returns only once its transaction is on disk, but the disk sync does
// not hold up the database: SQLite writes each commit to the write-ahead log without syncing it,
// and the log file is then synced apart from the connection, while the next group of requests
// already runs. One sync covers every commit written before it started. A commit that reached
// the log but not the disk when the power fails is dropped whole by SQLite's recovery (the log's
// frames are checksummed), and its requests were never answered.
class SqliteStorage : public Storage {
 public:
  // fullSync: every commit reaches the disk before the reply (survives a power loss);
  // otherwise commits survive a crash of the process but not of the machine.
  SqliteStorage(const std::filesystem::path& file, bool fullSync);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  void transact(const std::function<void(StorageTransaction&)>& work) override;

  // Used by the transaction class.
  sqlite3_stmt* statement(const char* sql);
  void exec(const char* sql);
  // One statement without values, from the cache of prepared ones.
  void step(const char* sql);
  sqlite3* db() { return db_; }

 private:
  struct Pending {
    static constexpr int FINISHED = -1;
    const std::function<void(StorageTransaction&)>* work = nullptr;
    std::exception_ptr error;
    std::uint64_t needsSync = 0;  // the commit (counted from 1) that must be on disk before the reply
    // Counts the jobs handed to its thread; FINISHED once the request is done (its error set).
    std::atomic<int> signal{0};
  };
  void createSchema();
  // Runs the batch in one transaction; true when it wrote anything.
  bool commitTogether(std::vector<Pending*>& batch);
  void syncLog();
  // Wakes the threads of finished requests, with the lock let go.
  static void wakeFinished(std::vector<Pending*>& finished, Pending* mine);
  static int afterCommit(void* self, sqlite3* db, const char* name, int logPages);
  void checkpointWhenAsked();

  static constexpr int LOG_PAGES_FOR_CHECKPOINT = 1000;  // SQLite's own default
  static constexpr int LOG_PAGES_BEFORE_WAITING = 8000;

  sqlite3* db_ = nullptr;
  std::filesystem::path logFile_;
  bool fullSync_;
  std::map<const char*, sqlite3_stmt*> statements_;  // used only by the committing thread
  std::mutex mutex_;
  std::vector<Pending*> waiting_;   // for the next commit
  std::vector<Pending*> unsynced_;  // committed, waiting for the log to reach the disk
  bool committing_ = false;
  bool syncing_ = false;
  std::uint64_t written_ = 0;  // commits that wrote to the log
  std::uint64_t synced_ = 0;   // of those, the ones known to be on disk
  std::exception_ptr syncError_;

  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  // The log's length in steps of LOG_PAGES_FOR_CHECKPOINT when the checkpointer was last asked;
  // used by the committing thread only.
  int checkpointStep_ = 0;
  bool checkpointDue_ = false;
  bool stopCheckpoints_ = false;
};

}  // namespace vum::server
