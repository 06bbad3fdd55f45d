#pragma once

#include "server/Storage.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace vum::server {

// SQLite in WAL mode. One connection serves every request thread: transactions run one at a
// time under a mutex, which is what SQLite does with writers anyway, without its busy-waiting.
// Every statement is prepared once with placeholders and bound; no value enters SQL text.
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
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace vum::server
