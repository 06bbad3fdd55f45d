#pragma once

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vum::server {

// SQLite in WAL mode. One connection serves every request thread. SQLite runs one writer at a
// time anyway, and a durable commit costs a disk sync, so requests that arrive while a commit
// is under way are committed together: each request's work runs in a savepoint of its own (all
// or nothing for that request, whatever the others do) inside one database transaction, and
// every request returns only after that transaction is on disk. Every statement is prepared
// once with placeholders and bound; no value enters SQL text.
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
    const std::function<void(StorageTransaction&)>* work;
    std::exception_ptr error;
    bool done = false;
  };
  void commitTogether(std::vector<Pending*>& batch);

  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;  // used only by the committing thread
  std::mutex mutex_;
  std::condition_variable committed_;
  std::vector<Pending*> waiting_;
  bool committing_ = false;
};

}  // namespace vum::server
