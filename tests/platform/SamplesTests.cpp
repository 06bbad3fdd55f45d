// The two samples of game-side use: the first-scene loader and the save handling model.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/json/Json.h"
#include "platform/NextSceneLoader.h"
#include "platform/UserDataManager.h"
#include "platform/VumApp.h"
#include "tests/platform/SaveCacheFixture.h"

namespace {

using namespace platform_saves_testing;
using VumAppExamples::UserDataManager;
using GameProgress = UserDataManager::GameProgress;
using LevelProgress = UserDataManager::LevelProgress;

using Samples = SaveCacheTest;

// The loader needs the platform manager to be initialized, not merely present. The test separates
// the two by running frames before and after Initialize.
TEST_F(Samples, TheSceneLoaderWaitsForThePlatformAndLoadsInTheFirstFrameAfter) {
  world().registerScene(0,
                        [](engine::World& w) { w.create("Start").addComponent<NextSceneLoader>().nextSceneIndex = 2; });
  world().registerScene(2, [](engine::World& w) { w.create("Game"); });
  // Created before the scene load and used again after it through the fixture's cached pointer, so
  // the manager has to survive the change of scene.
  platform();
  world().loadScene(0);
  frames(90);
  EXPECT_EQ(world().currentScene(), 0);

  platform().Initialize(false);
  // A single frame is all the loader gets. Polling less often than once a frame would fail here.
  frame();
  EXPECT_EQ(world().currentScene(), 2);
  EXPECT_NE(world().find("Game"), nullptr);
}

// A record that is visibly not empty. The tests put it into a component first, so a load that
// resets the progress can be told from no load at all.
GameProgress twoLevels() {
  GameProgress p;
  p.levelProgressList = std::vector<LevelProgress>{{3, 1200, 41.5f, true}, {0, 0, 0.0f, false}};
  return p;
}

TEST_F(Samples, AFirstStartWithoutStoredProgressGivesAnEmptyRecordAndLoadsOnce) {
  platform();
  auto& manager = world().create("Game").addComponent<UserDataManager>();
  manager.gameProgress = twoLevels();
  frames(3);
  EXPECT_FALSE(UserDataManager::initialized) << "waits for the platform";
  EXPECT_EQ(manager.gameProgress.levelProgressList->size(), 2u);

  platform().Initialize(false);
  frames(2);
  EXPECT_TRUE(UserDataManager::initialized);
  // The list must be present and empty, not null; the next line dereferences it.
  ASSERT_TRUE(manager.gameProgress.levelProgressList);
  EXPECT_TRUE(manager.gameProgress.levelProgressList->empty());

  // A second start in the same run does not load again.
  auto& again = world().create("Game2").addComponent<UserDataManager>();
  // A second load would find nothing stored and empty this list, so two remaining entries prove
  // that none ran. The flag is static and therefore holds for this new component too.
  again.gameProgress = twoLevels();
  frames(2);
  EXPECT_EQ(again.gameProgress.levelProgressList->size(), 2u);
}

TEST_F(Samples, SavedProgressComesBackFromAnOfflineLoad) {
  platform().Initialize(false);
  auto& manager = world().create("Game").addComponent<UserDataManager>();
  manager.gameProgress = twoLevels();
  manager.Save();
  const std::string saved = engine::json::write(manager.gameProgress);

  // Drops the objects and the static state but keeps the data folder, so the progress can only
  // come back from disk.
  restart();
  platform().Initialize(false);
  auto& loaded = world().create("Game").addComponent<UserDataManager>();
  // No frame runs between the call and the check, so an offline load has to be complete when it
  // returns.
  loaded.Load();
  EXPECT_EQ(engine::json::write(loaded.gameProgress), saved);
}

TEST_F(Samples, ProgressTextThatIsMissingOrUnreadableGivesAnEmptyRecord) {
  auto& manager = world().create("Game").addComponent<UserDataManager>();
  const std::optional<std::string> texts[] = {std::nullopt, "", "not json", "[1,2]", "{\"levelProgressList\":5}"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text.value_or("<none>"));
    // Refilled for each text, so that an empty list is the work of this call and not left over
    // from the one before.
    manager.gameProgress = twoLevels();
    manager.LoadDelegate(text);
    ASSERT_TRUE(manager.gameProgress.levelProgressList);
    EXPECT_TRUE(manager.gameProgress.levelProgressList->empty());
  }
  // The counterpart to the loop: a readable text must still be taken, which a delegate that always
  // emptied the record would fail.
  manager.LoadDelegate(engine::json::write(twoLevels()));
  EXPECT_EQ(engine::json::write(manager.gameProgress), engine::json::write(twoLevels()));
}

}  // namespace
