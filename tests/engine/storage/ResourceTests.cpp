/*
 * Checks how a resource name without extension is turned into a file below a root folder. The
 * fixture fills a temporary folder with small files whose names compete with each other, and makes
 * it the root before each test. The tests then cover which file wins, which names must find
 * nothing, and which root applies when none has been set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/Storage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"

using namespace engine::storage;
namespace fs = std::filesystem;

namespace {

class ResourceTest : public testing_support::WorldTest {
 protected:
  ResourceTest() {
    Resources::setRoot(dir.path());
    put("Languages/EN_GB_LOGIN_PANEL.xml", "<entries/>");
    put("Languages/EN_GB_LOGIN_PANEL.txt.bak", "backup");
    // The length is given because the content holds a zero byte, at which a plain literal would
    // end after four bytes.
    put("Languages/Assets/ES/flag.png", std::string("\x89PNG\0\x01", 6));
    put("QertoLocalizationSettings.json", "{}");
    put("QertoLocalizationSettings", "exact");
    put("Sounds/b.wav", "b-wav");
    put("Sounds/b.ogg", "b-ogg");
  }
  // The parent folders are made first because the atomic write fails when its folder is absent.
  void put(const fs::path& relative, const std::string& content) {
    fs::create_directories((dir / relative).parent_path());
    ASSERT_TRUE(writeFileAtomic(dir / relative, content));
  }
  testing_support::TempFolder dir;
};

TEST_F(ResourceTest, FoundByPathWithoutExtension) {
  // The .txt.bak neighbour sorts before .xml yet is not chosen: the name must match with just one
  // extension taken off.
  EXPECT_EQ(Resources::locate("Languages/EN_GB_LOGIN_PANEL"), dir / "Languages/EN_GB_LOGIN_PANEL.xml");
  EXPECT_EQ(Resources::loadText("Languages/EN_GB_LOGIN_PANEL"), "<entries/>");
  auto bytes = Resources::loadBytes("Languages/Assets/ES/flag");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 6u);
  EXPECT_EQ((*bytes)[5], 0x01);
  EXPECT_EQ(Resources::loadText("QertoLocalizationSettings"), "exact") << "a file named exactly so comes first";
  EXPECT_EQ(Resources::loadText("Sounds/b"), "b-ogg") << "of several extensions, the first by name";
}

TEST_F(ResourceTest, WhatIsMissingOrOutsideTheRootIsNotFound) {
  fs::create_directories(dir / "Languages/EN_GB_MENU");  // a folder is not a resource
  testing_support::TempFolder outside;
  ASSERT_TRUE(writeFileAtomic(outside / "secret.txt", "no"));
  // The two paths to the outside file would reach it if joined to the root unchecked. The last
  // path stays inside the root and names a present file, so it shows that a ".." part is refused
  // in itself.
  for (const std::string& path :
       std::vector<std::string>{"Languages/ES_LOGIN_PANEL", "Languages/EN_GB_MENU", "Languages", "Nowhere/x", "",
                                "Languages/", "../" + outside.path().filename().string() + "/secret",
                                (outside / "secret").string(), "Languages/../QertoLocalizationSettings"}) {
    EXPECT_FALSE(Resources::locate(path)) << path;
    EXPECT_FALSE(Resources::exists(path)) << path;
    EXPECT_FALSE(Resources::loadText(path)) << path;
  }
}

TEST_F(ResourceTest, TheDefaultRootIsTheSourceTreesResourcesFolderWhenNoneIsNextToTheExecutable) {
  Resources::useDefaultRoot();
  // A precondition of the test: a resources folder beside the test program would be chosen
  // instead. The link under /proc exists on Linux.
  ASSERT_FALSE(fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "resources"));
  EXPECT_EQ(Resources::root().filename(), "resources");
  EXPECT_TRUE(fs::exists(Resources::root().parent_path() / "CMakeLists.txt"));
  // Sets a root again so that the reset has a choice to forget.
  Resources::setRoot(dir.path());
  engine::StaticState::resetAll();
  EXPECT_NE(Resources::root(), dir.path());
}

}  // namespace
