/*
 * Exercises writing, reading, removing and moving files, and the choice of the data folder, on a
 * real file system. The file tests write into a temporary folder owned by the fixture, then read
 * the result back and list the folder, so a leftover temporary file shows up as an extra name. One
 * helper lowers a process limit to force a failed write. The data folder tests change environment
 * variables and class state, both shared by the whole process, and their fixture puts them back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AppIdentity.h"
#include "engine/storage/Storage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"

using namespace engine::storage;
namespace fs = std::filesystem;

namespace {

class FileTest : public testing_support::WorldTest {
 protected:
  // Sorted because a directory iterator gives names in no fixed order. Two listings can then be
  // compared directly to show that a write left nothing extra behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  testing_support::TempFolder dir;
};

// Lowers the process's file-size limit for the scope, so writes past it fail (also for root).
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write call fails with an error instead, so the handler is changed before the
  // limit drops. Only the soft limit is lowered: the untouched hard limit lets the destructor
  // raise it again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  // The limit goes back up before the old handler returns, so there is no moment when a write
  // could meet both the low limit and the fatal default action.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(FileTest, WriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  fs::path file = dir / "gameSave_7.db";
  const std::string utf8 = "{\"name\":\"Ni\xC3\xB1o \xE2\x99\xAA\"}";
  // The long text goes first so that a write which reused the file without cutting it would leave
  // some of the 4096 x's behind.
  ASSERT_TRUE(writeFileAtomic(file, std::string(4096, 'x')));
  ASSERT_TRUE(writeFileAtomic(file, utf8));
  EXPECT_EQ(readFile(file), utf8) << "a shorter text leaves nothing of the longer one";
  ASSERT_TRUE(writeFileAtomic(file, ""));
  EXPECT_EQ(readFile(file), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"gameSave_7.db"});
}

// A text given in pieces is the pieces joined, whatever their number and sizes: small ones adding
// up to several hundred kilobytes, empty ones, and pieces of megabytes between small ones.
TEST_F(FileTest, PiecesAreWrittenAsOneText) {
  std::vector<std::string> parts;
  // Each seventh piece, starting with the first, is empty. The others are a number and a comma,
  // about 300 KB in total.
  for (int i = 0; i < 60000; ++i) parts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
  parts.insert(parts.begin() + 30000, std::string(size_t{3} * 1024 * 1024, 'g'));
  // This insert pushes the 3 MiB piece from index 30000 to 30001, where it still stands between
  // small pieces.
  parts.insert(parts.begin() + 100, std::string(size_t{64} * 1024, 'k'));
  parts.push_back(std::string(1024 * 1024 + 1, 'h'));
  // The views point into the strings of parts, so parts must not change from here on: growing it
  // could move the strings and leave the views dangling.
  std::vector<std::string_view> pieces(parts.begin(), parts.end());
  std::string joined;
  for (const auto& p : parts) joined += p;

  fs::path file = dir / "sessionsCache_0.db";
  ASSERT_TRUE(writeFileAtomic(file, pieces));
  EXPECT_EQ(readFile(file), joined);
  ASSERT_TRUE(writeFileAtomic(file, std::span<const std::string_view>()));
  EXPECT_EQ(readFile(file), "") << "no pieces: an empty file";
  EXPECT_EQ(entries(), std::vector<std::string>{"sessionsCache_0.db"});
}

TEST_F(FileTest, APrivateWriteLeavesAFileOnlyItsOwnerCanRead) {
  fs::path file = dir / "active_session";
  ASSERT_TRUE(writeFileAtomic(file, "shared"));
  // The file already exists with the default mode, so this also shows that a replacement takes the
  // requested mode and not that of the file it replaces.
  ASSERT_TRUE(writeFileAtomic(file, "private", 0600));
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(readFile(file), "private");
}

TEST_F(FileTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  struct Case {
    const char* what;
    fs::path target;
    // Arranging is kept apart from writing so that the folder can be listed between the two. The
    // lambdas return void because a failing ASSERT leaves its function with a plain return.
    std::function<void()> arrange;
    std::function<WriteResult()> write;
  };
  fs::path file = dir / "sessionsCache_3.db";
  fs::path folderTarget = dir / "cache.txt";
  std::vector<Case> cases = {
      {"the new content does not fit", file, [&] { ASSERT_TRUE(writeFileAtomic(file, "old")); },
       [&] {
         // The limit lasts only for this call. The old content was written before it and the
         // checks run after it, so just the 8192-byte write meets the 1024-byte limit.
         FileSizeLimit limit(1024);
         return writeFileAtomic(file, std::string(8192, 'n'));
       }},
      {"the name is taken by a folder", folderTarget,
       [&] {
         fs::create_directory(folderTarget);
         ASSERT_TRUE(writeFileAtomic(folderTarget / "inside", "old"));
       },
       [&] { return writeFileAtomic(folderTarget, "new"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    auto before = entries();
    WriteResult r = c.write();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(entries(), before) << "no temporary file is left behind";
  }
  // Checked after both cases, so neither failed write has touched the old file or emptied the
  // folder that held the name.
  EXPECT_EQ(readFile(file), "old");
  EXPECT_EQ(readFile(folderTarget / "inside"), "old");

  // Parent folders are not created on demand. The error has to contain the name of the absent
  // folder so that the log reader can tell which path failed.
  WriteResult missingFolder = writeFileAtomic(dir / "missing" / "file.db", "x");
  EXPECT_FALSE(missingFolder.ok);
  EXPECT_NE(missingFolder.error.find("missing"), std::string::npos) << missingFolder.error;
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(FileTest, ReadAndRemove) {
  fs::path file = dir / "a.txt";
  EXPECT_FALSE(readFile(file));
  EXPECT_FALSE(fileExists(file));
  EXPECT_TRUE(removeFile(file)) << "a file that never existed counts as removed";
  ASSERT_TRUE(writeFileAtomic(file, "text"));
  EXPECT_TRUE(fileExists(file));
  EXPECT_TRUE(removeFile(file));
  EXPECT_FALSE(fs::exists(file));

  fs::create_directory(dir / "folder");
  EXPECT_FALSE(readFile(dir / "folder")) << "a folder is not a file";
  EXPECT_FALSE(fileExists(dir / "folder"));
  // Removing refuses a folder, even an empty one, while a missing file counts as success.
  EXPECT_FALSE(removeFile(dir / "folder"));
}

TEST_F(FileTest, ReadingTellsAMissingFileFromOneThatCannotBeRead) {
  ASSERT_TRUE(writeFileAtomic(dir / "file", "text"));
  fs::create_directory(dir / "folder");
  // Missing means that nothing can exist at the path, which includes a path below a plain file. A
  // folder does exist there, so it is reported as an error with a reason.
  const struct {
    const char* what;
    fs::path path;
    bool missing;
  } cases[] = {
      {"no file", dir / "none", true},
      {"a parent that is a file", dir / "file" / "inside", true},
      {"a folder in the file's place", dir / "folder", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult r = readFileOrReason(c.path);
    EXPECT_FALSE(r.text);
    EXPECT_EQ(r.missing(), c.missing);
    // The error text is empty exactly when the file is missing, so a caller can treat absence as
    // normal and report the rest.
    EXPECT_EQ(r.error.empty(), c.missing) << r.error;
  }
  EXPECT_EQ(readFileOrReason(dir / "file").text, "text");
}

TEST_F(FileTest, MovingAsideNeverReplacesAnything) {
  ASSERT_TRUE(writeFileAtomic(dir / "a.db", "first"));
  MoveResult first = moveAside(dir / "a.db", ".old");
  ASSERT_TRUE(first) << first.error;
  EXPECT_EQ(first.to, dir / "a.db.old");
  ASSERT_TRUE(writeFileAtomic(dir / "a.db", "second"));
  // A folder holds the second candidate name, so any kind of entry blocks it. The names tried are
  // a.db.old, then a.db.old-2, then a.db.old-3.
  fs::create_directory(dir / "a.db.old-2");
  MoveResult second = moveAside(dir / "a.db", ".old");
  ASSERT_TRUE(second) << second.error;
  EXPECT_EQ(second.to, dir / "a.db.old-3");
  EXPECT_EQ(readFile(dir / "a.db.old"), "first");
  EXPECT_EQ(readFile(dir / "a.db.old-3"), "second");
  EXPECT_FALSE(fs::exists(dir / "a.db"));
  EXPECT_FALSE(moveAside(dir / "a.db", ".old")) << "nothing there to move";
}

class DataFolderTest : public FileTest {
 protected:
  // Saves the present value on each call, even for a variable changed before, and copies it first
  // because setenv may invalidate the pointer from getenv. No value means the variable is removed.
  void setEnv(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~DataFolderTest() override {
    engine::AppIdentity::set({});
    // Undone newest first, so the oldest saved value wins. XDG_DATA_HOME is set three times in the
    // test below, and its value from before the test is the last one put back.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DataFolderTest, DefaultsToTheUsersDataDirectoryAndCanBeSet) {
  engine::AppIdentity::set({"someapp", "", ""});
  setEnv("XDG_DATA_HOME", (dir / "xdg").string());
  setEnv("HOME", (dir / "home").string());
  EXPECT_EQ(DataFolder::path(), dir / "xdg" / "someapp");
  EXPECT_TRUE(fs::is_directory(dir / "xdg" / "someapp")) << "the folder is made on first use";

  setEnv("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(DataFolder::path(), dir / "home" / ".local" / "share" / "someapp");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the path falls back to the one
  // under HOME.
  setEnv("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(DataFolder::path(), dir / "home" / ".local" / "share" / "someapp");

  DataFolder::setPath(dir / "chosen");
  EXPECT_EQ(DataFolder::path(), dir / "chosen");
  // The expected value is joined as a string because the path operator / would drop the folder
  // when its right side starts with a slash.
  EXPECT_EQ(DataFolder::file("/cache.txt"), (dir / "chosen").string() + "/cache.txt");
  engine::StaticState::resetAll();
  EXPECT_EQ(DataFolder::path(), dir / "home" / ".local" / "share" / "someapp")
      << "class state reset forgets the choice";
}

}  // namespace
