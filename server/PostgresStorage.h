#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Storage.h"

struct pg_conn;

namespace vum::server {

// PostgreSQL through libpq, so several server processes on several machines can share one
// database. A pool of connections serves the request threads; each request's work is one
// transaction on one connection, and every value travels as a bound parameter.
class PostgresStorage : public Storage {
 public:
  // conninfo is a libpq connection text; it may hold a password and is never logged.
  PostgresStorage(const std::string& conninfo, std::size_t connections);
  ~PostgresStorage() override;
  PostgresStorage(const PostgresStorage&) = delete;
  PostgresStorage& operator=(const PostgresStorage&) = delete;

  void transact(const std::function<void(StorageTransaction&)>& work) override;

  // The statements a connection has prepared: their names by their SQL text.
  using Prepared = std::unordered_map<std::string, std::string>;

 private:
  pg_conn* take();
  void give(pg_conn* conn);

  std::vector<pg_conn*> all_;
  std::vector<pg_conn*> idle_;
  // One per connection, made with the pool and only used by the request that holds the connection.
  std::map<pg_conn*, Prepared> prepared_;
  std::mutex mutex_;
  std::condition_variable available_;
};

}  // namespace vum::server
