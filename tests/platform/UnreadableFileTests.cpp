// Sessions caches and game saves that are there but cannot be read are moved aside, never written
// over or deleted; an empty file is no cache; stale temporary files of killed writes go at start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/json/Json.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"
#include "tests/platform/SaveCacheFixture.h"

namespace {

using namespace platform_saves_testing;
namespace fs = std::filesystem;

// The suffix of a file set aside at the test's clock.
constexpr const char* ASIDE = ".unreadable-20261225-101500";

std::string batchOf(const std::vector<GameSessionData>& sessions) {
  ReportSessionsData batch;
  batch.game_sessions = sessions;
  return engine::json::write(batch);
}

class UnreadableFiles : public SaveCacheTest {
 protected:
  UnreadableFiles() { stopClock(); }

  // A restart on an empty data folder.
  void restartAfresh() {
    restart();
    removeAllData();
    stopClock();
  }
  static void stopClock() {
    engine::device::Device::setLocalClock([] { return engine::device::LocalDateTime{2026, 12, 25, 10, 15, 0, 0}; });
  }

  // Content planted in place of a file; none plants a folder holding one file.
  void plant(const std::string& name, const std::optional<std::string>& content) const {
    if (content) {
      writeData(name, *content);
      return;
    }
    blockData(name);
    writeData(name + "/inside", "x");
  }
  // The planted thing is now under the dated name, as it was, and the warning says so.
  void expectSetAside(const std::string& name, const std::optional<std::string>& content) {
    const std::string aside = name + ASIDE;
    if (content) {
      EXPECT_EQ(readData(aside), *content);
    } else {
      EXPECT_EQ(readData(aside + "/inside"), "x");
    }
    bool said = false;
    for (const auto& line : log().texts(engine::LogLevel::Warning))
      said = said || (line.find("Could not read " + dataPath(name) + ": ") == 0 &&
                      line.find("; moved it aside to " + dataPath(aside)) != std::string::npos);
    EXPECT_TRUE(said) << "a warning names the file, the reason and where it went";
  }
};

const std::optional<std::string> FOLDER = std::nullopt;

TEST_F(UnreadableFiles, ASessionsCacheThatCannotBeReadIsMovedAsideAndANewOneStarted) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"truncated", batchOf({session("0", "2026-12-01 10:00:00")}).substr(0, 40)},
      {"not JSON", "\xff\xfe garbage"},
      {"an array", "[]"},
      {"a session that is not an object", "{\"game_sessions\":[1]}"},
      {"a field of the wrong type", "{\"game_sessions\":[{\"game_id\":\"seven\"}]}"},
      {"a folder in its place", FOLDER},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    restartAfresh();
    plant("sessionsCache_0.db", content);
    EXPECT_TRUE(VumSaveCache::sessionsCache().game_sessions->empty());
    expectSetAside("sessionsCache_0.db", content);

    auto s = session("0", "2026-12-25 10:15:00");
    VumSaveCache::SaveGameSession(s);
    EXPECT_EQ(readData("sessionsCache_0.db"), batchOf({s}));
    expectSetAside("sessionsCache_0.db", content);
  }
}

TEST_F(UnreadableFiles, AGameSaveThatCannotBeReadIsMovedAsideEvenWhenTheNextSaveComesFirst) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"truncated", "{\"s\":0,\"m\":\"\",\"game_da"},
      {"not an object", "\"text\""},
      {"a field of the wrong type", "{\"game_data\":5}"},
      {"a folder in its place", FOLDER},
  };
  for (bool readFirst : {true, false}) {
    for (const auto& [name, content] : cases) {
      SCOPED_TRACE(std::string(name) + (readFirst ? ", read first" : ", saved first"));
      restartAfresh();
      plant("gameSave_0.db", content);
      if (readFirst) {
        EXPECT_EQ(VumSaveCache::gameSaveData(), nullptr);
      }

      VumSaveCache::SaveGameData(GameData(std::string("{\"stars\":3}"), std::string("2026-12-25 10:15:00")));
      expectSetAside("gameSave_0.db", content);
      restart();
      ASSERT_NE(VumSaveCache::gameSaveData(), nullptr);
      EXPECT_EQ(VumSaveCache::gameSaveData()->game_data, "{\"stars\":3}");
    }
  }
}

TEST_F(UnreadableFiles, AnEmptyFileIsNoCacheAndNoSave) {
  useDebug(true);
  writeData("sessionsCache_0.db", "");
  writeData("gameSave_0.db", "");
  EXPECT_TRUE(VumSaveCache::sessionsCache().game_sessions->empty());
  EXPECT_EQ(VumSaveCache::gameSaveData(), nullptr);
  EXPECT_TRUE(log().contains("No cache found, creating a new one."));
  EXPECT_FALSE(log().contains("Sessions cache found with"));
  EXPECT_TRUE(log().texts(engine::LogLevel::Warning).empty()) << "nothing to keep, nothing moved aside";

  auto s = session("0", "2026-12-25 10:15:00");
  VumSaveCache::SaveGameSession(s);
  EXPECT_EQ(readData("sessionsCache_0.db"), batchOf({s}));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"gameSave_0.db", "sessionsCache_0.db"}));
}

TEST_F(UnreadableFiles, AFileWithoutReadPermissionIsMovedAside) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "running as root, where permission bits do not stop reads (a folder in the file's place "
                    "stands for an unreadable file in the other tests)";
  const std::string content = batchOf({session("0", "2026-12-01 10:00:00")});
  writeData("sessionsCache_0.db", content);
  fs::permissions(folder.path() / "sessionsCache_0.db", fs::perms::none);
  EXPECT_TRUE(VumSaveCache::sessionsCache().game_sessions->empty());
  fs::permissions(folder.path() / (std::string("sessionsCache_0.db") + ASIDE), fs::perms::owner_read);
  expectSetAside("sessionsCache_0.db", content);
}

TEST_F(UnreadableFiles, TheDefaultPlayersUnreadableCacheIsMovedAsideByAClaimNotDeleted) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"not JSON", "{\"game_sessions\":[{"},
      {"a folder in its place", FOLDER},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    restartAfresh();
    auto own = session("42", "2026-12-20 10:00:00");
    writeData("sessionsCache_42.db", batchOf({own}));
    plant("sessionsCache_0.db", content);
    VumApp::SetPlayerData(std::make_shared<PlayerData>("42", "Ann"));

    VumSaveCache::ClaimDefaultUserSessions("42");

    expectSetAside("sessionsCache_0.db", content);
    EXPECT_FALSE(dataExists("sessionsCache_0.db"));
    EXPECT_EQ(readData("sessionsCache_42.db"), batchOf({own}));
  }
}

TEST_F(UnreadableFiles, AFileThatCannotBeMovedAsideIsNeitherWrittenOverNorDeleted) {
  const std::string bad = "{\"game_sessions\":[{";
  writeData("sessionsCache_0.db", bad);
  // Every dated name is taken.
  const std::string aside = std::string("sessionsCache_0.db") + ASIDE;
  writeData(aside, "older");
  for (int n = 2; n <= 100; ++n) writeData(aside + "-" + std::to_string(n), "older");

  VumSaveCache::SaveGameSession(session("0", "2026-12-25 10:15:00"));
  VumSaveCache::ClearCache();
  EXPECT_EQ(readData("sessionsCache_0.db"), bad);
  EXPECT_EQ(log().count("nor move it aside"), 3u) << "at the read, the write and the deletion";
  EXPECT_EQ(log().count("Could not write " + dataPath("sessionsCache_0.db")), 1u);
  EXPECT_EQ(log().count("Could not delete " + dataPath("sessionsCache_0.db")), 1u);

  fs::remove(folder.path() / (aside + "-50"));
  auto later = session("0", "2026-12-25 10:20:00");
  VumSaveCache::SaveGameSession(later);
  EXPECT_EQ(readData(aside + "-50"), bad);
  EXPECT_EQ(readData("sessionsCache_0.db"), batchOf({later}));
}

TEST_F(UnreadableFiles, StaleTemporaryFilesOfKilledWritesAreRemovedAtStart) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  struct Planted {
    const char* name;
    bool old;
    bool removed;
  };
  const Planted planted[] = {
      {".sessionsCache_0.db.tmp-4242-3141592653-0", true, true},
      {".settings.json.tmp-17-5-12", true, true},
      {".gameSave_0.db.tmp-4242-3141592653-1", false, false},  // a write that may still be going on
      {"notes.tmp-1-2-3", true, false},                        // not hidden: not one of ours
      {".notes.tmp-1-2", true, false},
      {".notes.tmp-1-2-x", true, false},
      {".profile", true, false},
      {"sessionsCache_0.db", true, false},
  };
  for (const auto& p : planted) {
    writeData(p.name, "x");
    if (p.old) fs::last_write_time(folder.path() / p.name, old);
  }

  world().create("Platform").addComponent<VumSaveCache>();

  for (const auto& p : planted) EXPECT_EQ(dataExists(p.name), !p.removed) << p.name;
  EXPECT_TRUE(log().contains("Removed 2 temporary files of interrupted writes from " + folder.path().string()));
}

}  // namespace
