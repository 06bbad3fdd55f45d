#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/SqliteStorage.h"
#include "tests/support/TempFolder.h"

namespace server_tests {

namespace {

vum::server::SessionRow session(std::int64_t player, int n) {
  vum::server::SessionRow row;
  row.playerId = player;
  row.gameId = 7;
  row.dateStart = "2027-01-01 00:00:" + std::to_string(n);
  row.dateEnd = row.dateStart;
  row.playedSeconds = 60;
  return row;
}

}  // namespace

// Requests from many threads are committed in groups, and the disk sync of one group overlaps
// the next: each request must still be all or nothing on its own, and every request that
// returned must be in the database, with the running totals agreeing.
TEST(SqliteGroupCommit, ConcurrentRequestsLandWholeOrNotAtAll) {
  testing_support::TempFolder folder;
  constexpr int THREADS = 12, EACH = 40;
  std::atomic<int> returned{0}, failed{0};
  {
    vum::server::SqliteStorage storage(folder / "platform.db", true);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
      threads.emplace_back([&, t] {
        for (int n = 0; n < EACH; ++n) {
          try {
            storage.transact([&](vum::server::StorageTransaction& tx) {
              tx.insertSession(session(t + 1, 2 * n));
              tx.insertSession(session(t + 1, 2 * n + 1));
              if (n % 5 == 4) throw std::runtime_error("this request fails after writing");
            });
            ++returned;
          } catch (const std::runtime_error&) {
            ++failed;
          }
        }
      });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(failed, THREADS * EACH / 5);
  vum::server::SqliteStorage reopened(folder / "platform.db", true);
  std::size_t stored = 0;
  std::int64_t seconds = 0;
  reopened.transact([&](vum::server::StorageTransaction& tx) {
    for (int t = 0; t < THREADS; ++t) {
      stored += tx.sessionsOf(t + 1).size();
      seconds += tx.playedSeconds(t + 1, 7);
    }
  });
  EXPECT_EQ(stored, static_cast<std::size_t>(returned) * 2);
  EXPECT_EQ(seconds, static_cast<std::int64_t>(stored) * 60);
}

// Checkpoints run beside the commits: under a steady stream of commits the write-ahead log must
// still be copied back and start over, not grow with every session ever written.
TEST(SqliteGroupCommit, TheLogStaysBoundedUnderSteadyCommits) {
  testing_support::TempFolder folder;
  vum::server::SqliteStorage storage(folder / "platform.db", false);
  for (int n = 0; n < 6000; ++n)
    storage.transact([&](vum::server::StorageTransaction& tx) { tx.insertSession(session(1 + n % 50, n)); });
  std::size_t count = 0;
  storage.transact([&](vum::server::StorageTransaction& tx) {
    for (int p = 1; p <= 50; ++p) count += tx.sessionsOf(p).size();
  });
  EXPECT_EQ(count, 6000u);
  // Each commit writes several pages of 4 KiB: without checkpoints the log would pass 100 MB.
  EXPECT_LT(std::filesystem::file_size(folder / "platform.db-wal"), 40u * 1024 * 1024);
}

// The pages of the log are copied back on the checkpoint thread long before the log is so long
// that a commit has to finish the checkpoint itself (and every request waits for it).
TEST(SqliteGroupCommit, CheckpointsRunBesideTheCommits) {
  testing_support::TempFolder folder;
  vum::server::SqliteStorage storage(folder / "platform.db", false);
  const auto before = std::filesystem::file_size(folder / "platform.db");
  // A few thousand pages of log, well below the length at which a commit checkpoints.
  for (int n = 0; n < 800; ++n)
    storage.transact([&](vum::server::StorageTransaction& tx) { tx.insertSession(session(1 + n % 50, n)); });
  ASSERT_GT(std::filesystem::file_size(folder / "platform.db-wal"), 1000u * 4096);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::filesystem::file_size(folder / "platform.db") <= before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(std::filesystem::file_size(folder / "platform.db"), before);
}

}  // namespace server_tests
