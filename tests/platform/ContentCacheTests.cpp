// The content cache: entries kept in "/cache.txt" for offline use.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "platform/VumCache.h"
#include "tests/platform/SaveCacheFixture.h"

namespace {

using namespace platform_saves_testing;
using Qerto::Framework::Managers::VumCache;

using ContentCache = SaveCacheTest;

// A catalog reply as the server sends it: quotes, line breaks and letters beyond ASCII.
const std::string TERMS = "{\"s\":400,\"m\":\"ok\",\"terms\":\"Línea 1\\nLínea \\\"2\\\"\"}\n";

// Reading has no lasting effect: no file is created, and a default is not stored. If the empty
// default of the first call were kept as an entry, the second call would return it instead of
// "fallback".
TEST_F(ContentCache, AFreshInstallGivesTheDefault) {
  useDebug(true);
  EXPECT_EQ(VumCache::GetString("Terms", ""), "");
  EXPECT_EQ(VumCache::GetString("Terms", "fallback"), "fallback");
  EXPECT_TRUE(log().contains("No cache found, creating a new one."));
  EXPECT_FALSE(dataExists("cache.txt"));
}

TEST_F(ContentCache, AnEntryIsOnDiskAsSoonAsItIsSetAndReadsBackUnchangedAfterARestart) {
  VumCache::SetString("Terms", TERMS);
  // The app may be killed right here: the file already holds the entry.
  auto file = engine::json::Value::parse(readData("cache.txt"));
  ASSERT_TRUE(file.is_object());
  // Compares the parsed value rather than the file's text, because quotes and line breaks are
  // escaped on disk.
  EXPECT_EQ(file["Terms"], TERMS);

  restart();
  useDebug(true);
  EXPECT_EQ(VumCache::GetString("Terms", ""), TERMS);
  EXPECT_TRUE(log().contains("Cache found!"));
}

TEST_F(ContentCache, SettingAKeyAgainReplacesItsValue) {
  VumCache::SetString("Terms", "old");
  VumCache::SetString("PrivacyPolicy", "privacy");
  VumCache::SetString("Terms", "new");
  // Compares the whole file: keys are written in sorted order, not in the order they were set, and
  // the replaced value leaves no trace.
  EXPECT_EQ(readData("cache.txt"), "{\"PrivacyPolicy\":\"privacy\",\"Terms\":\"new\"}");
  EXPECT_EQ(VumCache::cacheDiactionary().size(), 2u);
}

TEST_F(ContentCache, TheManagerWritesTheEntriesWhenDestroyedPausedOrQuitting) {
  const char* const steps[] = {"destroyed", "paused", "quit"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    restart();
    // Emptied after the restart, so that whatever the file holds later was written by the step
    // under test.
    removeAllData();
    VumCache* cache = VumCache::Instance();
    ASSERT_NE(cache, nullptr);
    // SetString writes to disk at once. Going through the map directly leaves the change in
    // memory, and the manager's own write is then the one way it can reach the file.
    VumCache::cacheDiactionary()["SecurityQuestion"] = "questions";  // changed without SetString
    EXPECT_FALSE(dataExists("cache.txt"));
    if (std::string(step) == "destroyed") world().destroyImmediate(cache->object());
    if (std::string(step) == "paused") world().pause(true);
    if (std::string(step) == "quit") world().quit();
    EXPECT_EQ(readData("cache.txt"), "{\"SecurityQuestion\":\"questions\"}");
  }
}

TEST_F(ContentCache, AnUnreadableFileGivesAnEmptyCacheThatTheNextWriteReplaces) {
  // The last case is valid JSON, but one value of the wrong type is enough to reject the file as a
  // whole.
  const std::pair<const char*, const char*> cases[] = {{"empty", ""},
                                                       {"truncated", "{\"Terms\":\"ab"},
                                                       {"an array", "[\"Terms\"]"},
                                                       {"a value that is no text", "{\"Terms\":5}"}};
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    restart();
    // Written after the restart and before the first read, because the cache loads its file on
    // first use.
    writeData("cache.txt", content);
    EXPECT_EQ(VumCache::GetString("Terms", "none"), "none");
    VumCache::SetString("Privacy", "p");
    EXPECT_EQ(readData("cache.txt"), "{\"Privacy\":\"p\"}");
  }
}

// A write saves the complete map, not just the changed key. The entry that could not be saved
// therefore stays in memory and reaches the disk together with Privacy.
TEST_F(ContentCache, AFailingWriteKeepsTheEntryAndIsRetriedByTheNextWrite) {
  // Makes writing to this path fail until unblockData is called.
  blockData("cache.txt");
  VumCache::SetString("Terms", "t");
  auto errors = log().texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dataPath("cache.txt")), std::string::npos) << errors[0];
  EXPECT_EQ(VumCache::GetString("Terms", ""), "t");
  ASSERT_NE(VumCache::Instance(), nullptr);  // the manager made on demand keeps what is in memory
  EXPECT_EQ(VumCache::GetString("Terms", ""), "t");

  unblockData("cache.txt");
  VumCache::SetString("Privacy", "p");
  EXPECT_EQ(readData("cache.txt"), "{\"Privacy\":\"p\",\"Terms\":\"t\"}");
}

TEST_F(ContentCache, TheManagersSurviveASceneLoad) {
  world().registerScene(1, [](engine::World& w) { w.create("Level"); });
  // Both managers must exist before the load, as the test compares their addresses afterwards; a
  // manager created again would also have written its file on being destroyed.
  auto* contentCache = VumCache::Instance();
  auto* saveCache = Qerto::Framework::Managers::VumSaveCache::Instance();
  world().loadScene(1);
  frame();
  EXPECT_EQ(VumCache::Instance(), contentCache);
  EXPECT_EQ(Qerto::Framework::Managers::VumSaveCache::Instance(), saveCache);
  EXPECT_FALSE(dataExists("cache.txt")) << "nothing was destroyed, so nothing was written";
}

}  // namespace
