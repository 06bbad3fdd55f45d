#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "server/GatheredLogWrites.h"
#include "tests/support/TempFolder.h"

namespace server_tests {

namespace {

// A connection in WAL mode, through the gathering file system or SQLite's own.
class Connection {
 public:
  Connection(const std::filesystem::path& file, bool gathered) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        gathered ? vum::server::gatheredLogWritesVfs() : nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << file;
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
    sqlite3_free(error);
  }
  std::string text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      auto p = sqlite3_column_text(st, 0);
      out = p ? reinterpret_cast<const char*>(p) : "";
    } else {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The rows' count and lengths, and whether the database is whole.
std::string summary(Connection& c) {
  return c.text("SELECT count(*) || ' ' || coalesce(sum(length(x)), 0) FROM t") + " " +
         c.text("PRAGMA integrity_check");
}

// What a machine that stopped now would find: the database and its log as they are on file,
// without the shared index, recovered by SQLite from the log's frames alone.
std::string summaryOfACopy(const testing_support::TempFolder& folder) {
  const auto copy = folder / "copy";
  std::filesystem::create_directory(copy);
  for (const char* name : {"platform.db", "platform.db-wal"})
    std::filesystem::copy_file(folder / name, copy / name, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(copy / "platform.db-shm");
  std::string out;
  {
    Connection c(copy / "platform.db", false);
    out = summary(c);
  }
  std::filesystem::remove_all(copy);
  return out;
}

std::string expected(std::int64_t rows, std::int64_t bytes) {
  return std::to_string(rows) + " " + std::to_string(bytes) + " ok";
}

}  // namespace

// A commit is in the log file when it returns, whatever its size: another connection sees it at
// once, and so does SQLite's recovery from the files alone. Sizes: a page, more than the Unix
// file system writes at once, more than is held before writing.
TEST(GatheredLogWrites, ACommitIsInTheLogFileWhenItReturns) {
  testing_support::TempFolder folder;
  Connection writer(folder / "platform.db", true);
  writer.exec("CREATE TABLE t (x TEXT); PRAGMA wal_autocheckpoint = 0");
  Connection reader(folder / "platform.db", false);
  std::int64_t rows = 0, bytes = 0;
  for (int size : {10, 300 << 10, 6 << 20}) {
    SCOPED_TRACE(size);
    writer.exec("BEGIN; INSERT INTO t VALUES (hex(randomblob(" + std::to_string(size / 2) +
                "))); INSERT INTO t VALUES ('small'); COMMIT");
    rows += 2;
    bytes += size / 2 * 2 + 5;
    EXPECT_EQ(summary(reader), expected(rows, bytes));
    EXPECT_EQ(summaryOfACopy(folder), expected(rows, bytes));
  }
}

// A transaction bigger than the page cache writes frames to the log before its commit; rolled
// back, those frames are past the log's valid end, where the next writer puts its own. None of
// them may reach the file after the write lock was let go, over another connection's commit.
TEST(GatheredLogWrites, FramesOfARolledBackTransactionDoNotOverwriteLaterCommits) {
  testing_support::TempFolder folder;
  Connection writer(folder / "platform.db", true);
  writer.exec("CREATE TABLE t (x TEXT); PRAGMA wal_autocheckpoint = 0; PRAGMA cache_size = 5");
  // With the log empty, the rollback reads its pages back from the database file, not the log.
  writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  Connection other(folder / "platform.db", false);
  writer.exec("BEGIN");
  for (int i = 0; i < 50; ++i) writer.exec("INSERT INTO t VALUES (hex(randomblob(2000)))");
  writer.exec("ROLLBACK");
  // More than the rolled-back frames, so that its frames cover their place.
  other.exec("BEGIN");
  for (int i = 0; i < 100; ++i) other.exec("INSERT INTO t VALUES (hex(randomblob(2000)))");
  other.exec("COMMIT");
  writer.exec("INSERT INTO t VALUES ('mine')");
  const std::string all = expected(101, 100 * 4000 + 4);
  EXPECT_EQ(summary(other), all);
  EXPECT_EQ(summary(writer), all);
  EXPECT_EQ(summaryOfACopy(folder), all);
}

}  // namespace server_tests
