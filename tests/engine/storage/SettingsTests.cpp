/*
 * Checks a key-value store that keeps its values in a file inside the current data folder. The
 * fixture points that folder at a temporary one before any value is touched. A restart is imitated
 * by resetting class state and choosing the same folder again, so later reads must come from the
 * file.
 */
#include <gtest/gtest.h>

#include "engine/storage/Storage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"

using namespace engine::storage;

namespace {

class SettingsTest : public testing_support::WorldTest {
 protected:
  SettingsTest() { DataFolder::setPath(dir.path()); }
  testing_support::TempFolder dir;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  Settings::setString("Kel_lastLanguage", "ES");
  Settings::setInt("count", 42);
  Settings::setFloat("volume", 2.0f);
  Settings::setString("gone", "x");
  Settings::deleteKey("gone");

  engine::StaticState::resetAll();  // a new process: nothing in memory, the folder chosen again
  DataFolder::setPath(dir.path());
  EXPECT_EQ(Settings::getString("Kel_lastLanguage"), "ES");
  EXPECT_EQ(Settings::getInt("count"), 42);
  EXPECT_FLOAT_EQ(Settings::getFloat("volume"), 2.0f);
  EXPECT_FALSE(Settings::hasKey("gone"));
  EXPECT_EQ(Settings::getString("missing", "fallback"), "fallback");
  EXPECT_EQ(Settings::getInt("Kel_lastLanguage", -1), -1) << "a text read as a number gives the fallback";
  // Kinds are not converted into each other: the stored 42 read as a string or a float gives the
  // fallback too.
  EXPECT_EQ(Settings::getString("count", "none"), "none");
  EXPECT_EQ(Settings::getFloat("count", 0.5f), 0.5f);
}

TEST_F(SettingsTest, EachDataFolderHasItsOwnStore) {
  testing_support::TempFolder other;
  Settings::setString("k", "here");
  DataFolder::setPath(other.path());
  EXPECT_FALSE(Settings::hasKey("k"));
  Settings::setString("k", "there");
  // Going back finds the first value again, so changing folders neither carries values over nor
  // loses them.
  DataFolder::setPath(dir.path());
  EXPECT_EQ(Settings::getString("k"), "here");
}

TEST_F(SettingsTest, AnUnreadableFileStartsEmptyWithAWarningAndIsRewrittenOnTheNextChange) {
  ASSERT_TRUE(writeFileAtomic(Settings::filePath(), "{not json"));
  // This read makes the store load the broken file, so the warning can be looked for only after
  // it.
  EXPECT_FALSE(Settings::hasKey("a"));
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "cannot be read"));
  Settings::setInt("a", 1);
  // Drops what is in memory, so the value read next proves that the broken file was replaced.
  Settings::reload();
  EXPECT_EQ(Settings::getInt("a"), 1);
  EXPECT_EQ(readFile(Settings::filePath()), R"({"a":1})");
}

TEST_F(SettingsTest, AFailedSaveIsLoggedAndKeepsTheValueInMemory) {
  // A folder in the file's place makes the save fail.
  std::filesystem::create_directory(Settings::filePath());
  Settings::setString("k", "v");
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "The settings could not be saved"));
  EXPECT_EQ(Settings::getString("k"), "v");
  EXPECT_FALSE(Settings::save());
}

}  // namespace
