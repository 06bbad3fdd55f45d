// The sessions cache and the game save on disk: file names, the size bound, claiming the default
// player's sessions and failing writes (files that cannot be read: UnreadableFileTests.cpp).
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"
#include "tests/platform/SaveCacheFixture.h"

namespace {

using namespace platform_saves_testing;

// The size measure computed independently of the cache: the byte length of the text in UTF-16.
size_t utf16Bytes(const std::string& utf8) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would add two bytes to
  // every measure.
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  std::string in = utf8;
  // Four bytes of room per input byte is more than enough: ASCII grows from one byte to two, and
  // longer UTF-8 sequences do not grow beyond that rate.
  std::string out(in.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(rc, static_cast<size_t>(-1)) << "not UTF-8";
  // iconv lowers outLeft by what it writes, so the difference is the length. For "a😀", 5 bytes in,
  // the buffer has 36 bytes and 30 stay free, which gives 6: two for the letter and four for the
  // surrogate pair.
  return out.size() - outLeft;
}

// The expected file content, made by the general record serializer. Comparing whole texts also
// pins field order, escaping and the absence of extra spaces.
std::string cachedBatchText(const std::vector<GameSessionData>& sessions) {
  ReportSessionsData batch;
  batch.game_sessions = sessions;
  return engine::json::write(batch);
}

using SaveCacheFiles = SaveCacheTest;

TEST_F(SaveCacheFiles, FirstStoredSessionCreatesTheFileWithExactlyTheSerializedBatch) {
  useDebug(true);
  auto s = session("0", "2026-12-23 09:00:00", "{\"level\":1}");
  s.game_info = std::vector<std::string>{"a \"quoted\" line", "ñandú 😀"};
  VumSaveCache::SaveGameSession(s);

  EXPECT_TRUE(log().contains("No cache found, creating a new one."));
  EXPECT_EQ(readData("sessionsCache_0.db"), cachedBatchText({s}));
  // The reported size counts UTF-16 bytes, not the bytes on disk: an ASCII character takes one
  // byte in the file and two in the measure.
  EXPECT_EQ(VumSaveCache::sessionsCacheSize(), static_cast<long>(utf16Bytes(cachedBatchText({s}))));
}

TEST_F(SaveCacheFiles, LargeSaveTextsAreWrittenExactlyAsTheRecordSerializerWritesThem) {
  // Long enough that any special handling of big texts has to deal with the awkward characters
  // placed before or after the run.
  const std::string json(70000, 'x');
  const std::string cases[] = {
      "{\"shapes\":[\"a\\\\b\"]}" + json,  // quotes and backslashes
      json + "\n\t\x01",                   // control characters
      json + "ñ😀",                         // beyond ASCII
      json + "\x7f",
      json + "\xff",  // not UTF-8
  };
  std::vector<GameSessionData> stored;
  for (const auto& data : cases) {
    auto s = session("0", "2026-12-23 09:00:00", data);
    // This line holds the very text of an empty game_data field. It must stay an escaped string
    // inside the list and not be taken for the place where the save text belongs.
    s.game_info = std::vector<std::string>{"\"game_data\":\"\""};
    VumSaveCache::SaveGameSession(s);
    stored.push_back(s);
  }
  // All five sessions are expected, so their total, a little over 700,000 bytes in UTF-16, has to
  // stay within the cache limit.
  EXPECT_EQ(readData("sessionsCache_0.db"), cachedBatchText(stored));
}

TEST_F(SaveCacheFiles, StoredSessionsAreAppendedOldestFirstAndSurviveARestart) {
  auto a = session("0", "2026-12-23 09:00:00");
  auto b = session("0", "2026-12-23 09:10:00");
  VumSaveCache::SaveGameSession(a);
  // Forgets the cache in memory, so storing the second session has to read the file first. Without
  // that read the write would replace the file and lose the first session, and the log would not
  // report one session found.
  restart();
  useDebug(true);
  VumSaveCache::SaveGameSession(b);
  EXPECT_TRUE(log().contains("Sessions cache found with: 1 sessions"));
  EXPECT_EQ(readData("sessionsCache_0.db"), cachedBatchText({a, b}));
}

// Each case starts from a cache file holding two old sessions (written with spaces, as another
// writer might) and stores a third whose game data is padded to put the measure where the case
// says; the oldest sessions go until the measure is at most the limit.
struct BoundCase {
  const char* name;
  // Even in each case, since a UTF-16 code unit takes two bytes and the padding could not reach an
  // odd measure.
  long overLimitBytes;   // measure after appending, minus the limit
  const char* tail;      // the end of the padding (non-ASCII characters)
  size_t expectDropped;  // how many of the two old sessions go
  // True when the new session alone is over the limit: it is dropped as well and an empty list is
  // written.
  bool newSessionGoes;
};

TEST_F(SaveCacheFiles, TheBoundDropsExactlyAsManyOldestSessionsAsNeeded) {
  const long limit = VumSaveCache::CACHE_SIZE_LIMIT;
  const BoundCase cases[] = {
      {"exactly at the limit", 0, "", 0, false},
      {"one code unit over", 2, "", 1, false},
      {"a two-byte UTF-8 character counts one code unit", 0, "é", 0, false},
      {"a character outside the basic plane counts 4 bytes", 2, "😀", 1, false},
      {"over by more than the oldest session", 1000, "", 2, false},
      {"a single session over the limit", limit, "", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    useDebug(true);
    // The two old sessions are equally long, about 600 bytes each in UTF-16. Being 2 bytes over
    // therefore costs one of them, while 1000 bytes over costs both.
    auto old1 = session("0", "2026-12-01 10:00:00", std::string(150, 'o'));
    auto old2 = session("0", "2026-12-02 10:00:00", std::string(150, 'p'));
    writeData("sessionsCache_0.db",
              "{ \"game_sessions\" : [ " + engine::json::write(old1) + " , " + engine::json::write(old2) + " ] }");

    auto fresh = session("0", "2026-12-23 09:00:00", "");
    // Measured on the compact text, not on the spaced one in the file. If the cache counted the
    // file's spaces, the case exactly at the limit would wrongly lose a session.
    const long base = static_cast<long>(utf16Bytes(cachedBatchText({old1, old2, fresh})));
    const long tailBytes = static_cast<long>(utf16Bytes(c.tail));
    // What is left for the 'x' characters at two bytes each. For the "😀" case the target is limit
    // + 2 and the tail takes 4, so the padding fills limit - 2 - base bytes.
    const long padBytes = limit + c.overLimitBytes - base - tailBytes;
    ASSERT_EQ(padBytes % 2, 0);
    fresh.game_data = std::string(static_cast<size_t>(padBytes / 2), 'x') + c.tail;
    // Checks the padding arithmetic itself, so that a mistake in the setup is not blamed on the
    // cache.
    ASSERT_EQ(static_cast<long>(utf16Bytes(cachedBatchText({old1, old2, fresh}))), limit + c.overLimitBytes);

    VumSaveCache::SaveGameSession(fresh);

    std::vector<GameSessionData> kept = {old1, old2, fresh};
    // Sessions go from the front, oldest first. With two dropped only the new one is left, and the
    // case of a single oversized session clears that too.
    kept.erase(kept.begin(), kept.begin() + static_cast<long>(c.expectDropped));
    if (c.newSessionGoes) kept.clear();
    const std::string written = readData("sessionsCache_0.db");
    EXPECT_EQ(written, cachedBatchText(kept));
    EXPECT_LE(static_cast<long>(utf16Bytes(written)), limit);
    EXPECT_EQ(VumSaveCache::sessionsCacheSize(), static_cast<long>(utf16Bytes(written)));
    const size_t removed = c.expectDropped + (c.newSessionGoes ? 1 : 0);
    // One line is logged per removed session, so the count also shows that the cache stopped as
    // soon as the measure fitted.
    EXPECT_EQ(log().count("Cache size reduced by removing oldest game session, current size is :"), removed);
    if (removed == 0) continue;
    char line[128];
    // The last removal must report the size of what was finally written, in units of 1048576 bytes
    // with two decimals. With no removal there is no such line, hence the early continue.
    std::snprintf(line, sizeof line, "current size is :%.2f MB.", static_cast<double>(utf16Bytes(written)) / 1048576.0);
    EXPECT_TRUE(log().contains(line)) << line;
  }
}

TEST_F(SaveCacheFiles, PlayerIdsNeverLeaveTheDataFolder) {
  // Letters, digits, '-' and '_' stay; the rest becomes '_' so that no separator or dot reaches
  // the path. "../../escaped" gets six underscores for its six leading characters. "ñu" gets one,
  // so the two bytes of "ñ" are replaced together.
  const std::pair<const char*, const char*> cases[] = {
      {"../../escaped", "______escaped"}, {"a/b", "a_b"}, {"..", "__"},           {"/abs", "_abs"}, {"", ""},
      {"a\\b c:d*", "a_b_c_d_"},          {"ñu", "_u"},   {"Abc-_09", "Abc-_09"}, {"42", "42"},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id);
    restart();
    VumApp::SetPlayerData(std::make_shared<PlayerData>(id, "Player"));
    EXPECT_EQ(VumSaveCache::cacheFileName(), std::string("/sessionsCache_") + expected + ".db");
    EXPECT_EQ(VumSaveCache::gameSaveFileName(), std::string("/gameSave_") + expected + ".db");
    VumSaveCache::SaveGameSession(session(id, "2026-12-23 09:00:00"));
    VumSaveCache::SaveGameData(GameData(std::string("{}"), std::string("2026-12-23 09:00:00")));
    std::vector<std::string> names;
    // The search is recursive, so a file that landed in a subfolder would show up, both as a
    // directory entry and by its parent path.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      EXPECT_TRUE(entry.is_regular_file()) << entry.path();
      EXPECT_EQ(entry.path().parent_path(), folder.path());
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{std::string("gameSave_") + expected + ".db",
                                               std::string("sessionsCache_") + expected + ".db"}));
    // restart() keeps the data folder, so without this the next id would also find the files of
    // this one.
    removeAllData();
  }
}

TEST_F(SaveCacheFiles, ClearCacheDeletesThePlayersFilesAndForgetsBoth) {
  VumApp::SetPlayerData(std::make_shared<PlayerData>("42", "Ann"));
  VumSaveCache::SaveGameSession(session("42", "2026-12-23 09:00:00"));
  VumSaveCache::SaveGameData(GameData(std::string("{}"), std::string("2026-12-23 09:00:00")));
  VumSaveCache::ClearCache();
  EXPECT_FALSE(dataExists("sessionsCache_42.db"));
  EXPECT_FALSE(dataExists("gameSave_42.db"));
  // Asked through this query because sessionsCache() loads the cache when it is not in memory and
  // could not show that it was forgotten.
  EXPECT_FALSE(VumSaveCache::hasSessionsCacheInMemory());
  EXPECT_EQ(VumSaveCache::gameSaveData(), nullptr);
  VumSaveCache::ClearCache();  // nothing left to delete is no error
  EXPECT_TRUE(log().texts(engine::LogLevel::Error).empty());
}

// claiming the default player's sessions ---------------------------------------------------------

using SaveCacheClaim = SaveCacheTest;

TEST_F(SaveCacheClaim, AKnownPlayerTakesOverTheDefaultSessionsAfterHisOwn) {
  auto d1 = session("0", "2026-12-01 10:00:00");
  auto d2 = session("0", "2026-12-02 10:00:00");
  auto own = session("42", "2026-11-30 10:00:00");
  writeData("sessionsCache_0.db", cachedBatchText({d1, d2}));
  writeData("sessionsCache_42.db", cachedBatchText({own}));
  VumApp::SetPlayerData(std::make_shared<PlayerData>("42", "Ann"));

  VumSaveCache::ClaimDefaultUserSessions("42");

  // Claimed sessions change owner: the expected text carries the new player id, with the other
  // fields as they were.
  d1.player_id = "42";
  d2.player_id = "42";
  EXPECT_EQ(readData("sessionsCache_42.db"), cachedBatchText({own, d1, d2}));
  EXPECT_FALSE(dataExists("sessionsCache_0.db"));
  EXPECT_EQ(VumSaveCache::sessionsCache().game_sessions->size(), 3u);

  // Claiming again must not append the same sessions a second time, which the unchanged file below
  // confirms.
  VumSaveCache::ClaimDefaultUserSessions("42");  // nothing left to claim
  EXPECT_EQ(readData("sessionsCache_42.db"), cachedBatchText({own, d1, d2}));
}

TEST_F(SaveCacheClaim, WithoutADefaultFileNothingHappens) {
  VumApp::SetPlayerData(std::make_shared<PlayerData>("42", "Ann"));
  // A default save alone does not start a claim. It is the default sessions file that decides, so
  // this save is not taken over although the player has none.
  writeData("gameSave_0.db", engine::json::write(GameData(std::string("default"), std::string("2026-12-23 09:00:00"))));
  VumSaveCache::ClaimDefaultUserSessions("42");
  EXPECT_FALSE(dataExists("sessionsCache_42.db"));
  EXPECT_EQ(VumSaveCache::gameSaveData(), nullptr);
}

// Source and target are the same file here. Merging and then deleting the source would remove the
// sessions just written.
TEST_F(SaveCacheClaim, TheDefaultPlayerNeverClaimsHisOwnFile) {
  const std::string own = cachedBatchText({session("0", "2026-12-01 10:00:00")});
  writeData("sessionsCache_0.db", own);
  VumSaveCache::ClaimDefaultUserSessions("0");
  EXPECT_EQ(readData("sessionsCache_0.db"), own) << "claiming it would delete the only copy";
}

TEST_F(SaveCacheClaim, TheDefaultSaveReplacesThePlayersOnlyWhenItIsNewer) {
  struct Case {
    const char* name;
    std::optional<std::string> ownDate;  // none: the player has no save
    std::string defaultContent;
    const char* expect;  // game_data of the save in memory afterwards
  };
  const std::string defaultSave =
      engine::json::write(GameData(std::string("default"), std::string("2026-12-10 10:00:00")));
  // The default save wins only when strictly newer: equal dates keep the player's own, and one
  // second either way decides. A date that cannot be parsed loses to a valid one, and a default
  // save cut off in the middle never replaces anything.
  const Case cases[] = {
      {"the player has no save", std::nullopt, defaultSave, "default"},
      {"the player's save is older", "2026-12-09 23:59:59", defaultSave, "default"},
      {"the player's save is as old", "2026-12-10 10:00:00", defaultSave, "own"},
      {"the player's save is newer", "2026-12-10 10:00:01", defaultSave, "own"},
      {"the player's save has a date that is no date", "soon", defaultSave, "default"},
      {"the default save cannot be read", "2026-12-01 10:00:00", "{\"game_data\":", "own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    VumApp::SetPlayerData(std::make_shared<PlayerData>("42", "Ann"));
    // Needed in all cases, because without a default sessions file the claim leaves the saves
    // alone.
    writeData("sessionsCache_0.db", cachedBatchText({session("0", "2026-12-01 10:00:00")}));
    writeData("gameSave_0.db", c.defaultContent);
    if (c.ownDate) writeData("gameSave_42.db", engine::json::write(GameData(std::string("own"), *c.ownDate)));

    VumSaveCache::ClaimDefaultUserSessions("42");

    auto save = VumSaveCache::gameSaveData();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->game_data, c.expect);
    EXPECT_EQ(dataExists("gameSave_0.db"), c.defaultContent == defaultSave)
        << "the default save file is neither copied nor deleted, only moved aside when it cannot be read";
    // The save taken over is held in memory and not written by the claim: a player who had no save
    // file still has none afterwards.
    EXPECT_EQ(dataExists("gameSave_42.db"), c.ownDate.has_value());
  }
}

TEST_F(SaveCacheClaim, TheDefaultFileIsDeletedOnlyOnceThePlayersFileWasWritten) {
  auto d1 = session("0", "2026-12-01 10:00:00");
  writeData("sessionsCache_0.db", cachedBatchText({d1}));
  VumApp::SetPlayerData(std::make_shared<PlayerData>("42", "Ann"));
  (void)VumSaveCache::sessionsCache();  // read before the folder takes the file's place
  // The folder under the file's name makes the write fail after the sessions were merged in
  // memory, which is the moment when deleting the default file would lose data.
  blockData("sessionsCache_42.db");

  VumSaveCache::ClaimDefaultUserSessions("42");
  EXPECT_TRUE(dataExists("sessionsCache_0.db")) << "the sessions exist only there";
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 1u);

  unblockData("sessionsCache_42.db");
  auto later = session("42", "2026-12-23 09:00:00");
  // Any later successful write completes the claim. It stores the claimed session ahead of the new
  // one, and the default file goes only then.
  VumSaveCache::SaveGameSession(later);
  d1.player_id = "42";
  EXPECT_EQ(readData("sessionsCache_42.db"), cachedBatchText({d1, later}));
  EXPECT_FALSE(dataExists("sessionsCache_0.db"));
}

// failing writes ---------------------------------------------------------------------------------

using SaveCacheWrites = SaveCacheTest;

TEST_F(SaveCacheWrites, AFailingWriteKeepsTheSessionLogsOneErrorAndIsRetriedByTheNextWrite) {
  auto a = session("0", "2026-12-23 09:00:00");
  auto b = session("0", "2026-12-23 09:10:00");
  (void)VumSaveCache::sessionsCache();  // read before the folder takes the file's place
  // Must come after the cache was read: otherwise the first access would meet a folder where it
  // expects a file, and the test would exercise a failing read instead of a failing write.
  blockData("sessionsCache_0.db");

  VumSaveCache::SaveGameSession(a);
  auto errors = log().texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // The error has to name the full path and the system's reason, so that a failure can be
  // understood from the log alone.
  EXPECT_NE(errors[0].find(dataPath("sessionsCache_0.db")), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Is a directory"), std::string::npos) << errors[0];
  EXPECT_EQ(VumSaveCache::sessionsCache().game_sessions->size(), 1u);

  unblockData("sessionsCache_0.db");
  // Nothing retries on its own. The next save writes the whole batch from memory, which brings the
  // earlier session to disk as well.
  VumSaveCache::SaveGameSession(b);
  EXPECT_EQ(readData("sessionsCache_0.db"), cachedBatchText({a, b}));
  // Still the one error from before: the retry succeeded and added none.
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(SaveCacheWrites, AFailingSaveWriteKeepsTheSaveInMemory) {
  VumSaveCache::SaveGameData(GameData(std::string("{\"stars\":1}"), std::string("2026-12-23 09:00:00")));
  // The first save has created this file, and a directory cannot be made under a name that is
  // taken.
  std::filesystem::remove(dataPath("gameSave_0.db"));
  blockData("gameSave_0.db");
  VumSaveCache::SaveGameData(GameData(std::string("{\"stars\":2}"), std::string("2026-12-23 09:05:00")));
  auto errors = log().texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dataPath("gameSave_0.db")), std::string::npos) << errors[0];
  ASSERT_NE(VumSaveCache::gameSaveData(), nullptr);
  // Memory holds the newer save although the disk has none, so a running game continues with its
  // latest progress.
  EXPECT_EQ(VumSaveCache::gameSaveData()->game_data, "{\"stars\":2}");

  unblockData("gameSave_0.db");
  VumSaveCache::SaveGameData(GameData(std::string("{\"stars\":3}"), std::string("2026-12-23 09:10:00")));
  // Clears the copy in memory, so the value below has to be read from the file.
  restart();
  EXPECT_EQ(VumSaveCache::gameSaveData()->game_data, "{\"stars\":3}");
}

TEST_F(SaveCacheWrites, AFolderThatCannotBeMadeLosesNothingInMemory) {
  writeData("plain-file", "x");
  // The path leads through a regular file, so creating the folder fails regardless of the
  // permissions of whoever runs the test.
  engine::storage::DataFolder::setPath(folder.path() / "plain-file" / "data");
  VumSaveCache::SaveGameSession(session("0", "2026-12-23 09:00:00"));
  EXPECT_EQ(log().count("Could not write"), 1u);
  EXPECT_EQ(VumSaveCache::sessionsCache().game_sessions->size(), 1u);

  // Only the path changes; the cache in memory stays. The next save therefore writes both sessions
  // to the working folder.
  engine::storage::DataFolder::setPath(folder.path());
  VumSaveCache::SaveGameSession(session("0", "2026-12-23 09:10:00"));
  EXPECT_EQ(engine::json::read<ReportSessionsData>(readData("sessionsCache_0.db"))->game_sessions->size(), 2u);
}

}  // namespace
