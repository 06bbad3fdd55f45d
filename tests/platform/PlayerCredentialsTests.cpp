// The credential file takes only a plain token: the text goes into a request header as it stands,
// and it comes from the server or from another app's active session.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/storage/Storage.h"
#include "platform/PlayerCredentials.h"
#include "tests/support/TempFolder.h"

namespace {

using Qerto::Framework::Managers::PlayerCredentials;
namespace storage = engine::storage;
namespace fs = std::filesystem;

// Points the process-wide data folder at a temporary one for each test. The folder member is built
// before the constructor's body runs and destroyed after the destructor's, so the path exists for
// as long as it is in use.
class PlayerCredentialFiles : public testing::Test {
 protected:
  PlayerCredentialFiles() { storage::DataFolder::setPath(folder_.path()); }
  ~PlayerCredentialFiles() override { storage::DataFolder::useDefault(); }
  // Drops the first character of the file name: appending a path that begins with a slash would
  // replace the folder instead of extending it.
  fs::path fileOf(const std::string& id) const { return folder_.path() / PlayerCredentials::fileName(id).substr(1); }

  testing_support::TempFolder folder_;
};

TEST_F(PlayerCredentialFiles, OnlyPlainTokensAreKeptAndRead) {
  PlayerCredentials::Keep("7", "0123abcdef");
  EXPECT_EQ(PlayerCredentials::Of("7"), "0123abcdef");
  EXPECT_EQ(fs::status(fileOf("7")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A line break, no text, a space, 257 characters, and a non-ASCII letter.
  for (const std::string& bad : {std::string("abc\r\nX-Other: 1"), std::string(), std::string("a b"),
                                 std::string(257, 'a'), std::string("caf\xc3\xa9")}) {
    PlayerCredentials::Keep("7", bad);
    EXPECT_EQ(PlayerCredentials::Of("7"), "0123abcdef") << "not kept: " << bad;
    // Written past Keep, so that the check made on reading is tested by itself.
    ASSERT_TRUE(storage::writeFileAtomic(fileOf("8"), bad, 0600));
    EXPECT_EQ(PlayerCredentials::Of("8"), std::nullopt) << "not read: " << bad;
  }
  PlayerCredentials::Keep("0", "0123abcdef");
  EXPECT_FALSE(fs::exists(fileOf("0"))) << "the default player has none";
  // Both dots and the slash each become an underscore, which with the one in the prefix makes
  // four.
  PlayerCredentials::Keep("../up", "0123abcdef");
  EXPECT_TRUE(fs::exists(folder_.path() / "credential____up.txt")) << "the id cannot leave the folder";

  PlayerCredentials::Forget("7");
  EXPECT_EQ(PlayerCredentials::Of("7"), std::nullopt);
}

}  // namespace
