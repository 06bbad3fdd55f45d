// The child's composition kept in the game's save text: saved on every change (once per frame at
// most), laid out again when the scene starts, and a save that is not a composition left aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"
#include "scenes/sequencer/CompositionSave.h"
#include "tests/scenes/sequencer/SequencerFixture.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace sequencer;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::Managers::VumSaveCache;

namespace {

// The data folder outlives the world.
struct DataFolderHolder {
  testing_support::TempFolder folder;
};

const std::string EMPTY = "{\"composition\":1,\"shapes\":[]}";

class CompositionSaveTest : protected DataFolderHolder, public SequencerTest {
 protected:
  CompositionSaveTest() {
    engine::storage::DataFolder::setPath(folder.path());
    addScene(true);
  }

  // The rest of the scene: three sidebar shapes, the composition beside the manager and the
  // platform, initialized offline with the default player when asked.
  void addScene(bool initialized) {
    star = &shape("Star");
    moon = &shape("Moon");
    sun = &shape("Sun");
    // No wiggle: the shapes stay exactly where they were dropped.
    for (ModalObject* s : {star, moon, sun}) s->isWiggle = false;
    composition = &manager->object().addComponent<CompositionSave>();
    auto& p = world().create("Platform");
    platform = &p.addComponent<VumApp>();
    platform->setEnabled(false);
    platform->gameID = 7;
    if (initialized) platform->Initialize(false);
  }

  // As if the app started again with the same data folder: nothing left of the last run.
  void restart(bool initialized = true) {
    while (!world().roots().empty()) world().destroyImmediate(*world().roots().front());
    StaticState::resetAll();
    engine::storage::DataFolder::setPath(folder.path());
    log().clear();
    buildScene();
    addScene(initialized);
  }

  // The shapes' start-up, then the composition's look at the save.
  void start() {
    frames(3);
    ASSERT_TRUE(composition->loaded());
  }

  static std::optional<std::string> saved() {
    auto save = VumSaveCache::gameSaveData();
    return save ? save->game_data : std::nullopt;
  }
  size_t saves() { return log().count("Composition saved: "); }

  ModalObject* star = nullptr;
  ModalObject* moon = nullptr;
  ModalObject* sun = nullptr;
  CompositionSave* composition = nullptr;
  VumApp* platform = nullptr;
};

TEST_F(CompositionSaveTest, ACompositionIsLaidOutAgainInItsPlacesAndFormsWhenTheSceneStartsAgain) {
  start();
  EXPECT_FALSE(saved()) << "the empty timeline of a starting scene is not saved";
  dragTo(*star, {-240, -60, 0});
  dragTo(*moon, {100, 50, 0});
  moon->HighShape();
  frame();
  const std::string text =
      "{\"composition\":1,\"shapes\":[{\"name\":\"Star\",\"x\":-240.0,\"y\":-60.0,\"form\":\"Normal\"},"
      "{\"name\":\"Moon\",\"x\":100.0,\"y\":50.0,\"form\":\"High\"}]}";
  EXPECT_EQ(saved(), text);

  restart();
  start();
  EXPECT_TRUE(log().contains("Composition laid out: 2 shapes on the timeline"));
  ASSERT_EQ(manager->playList.size(), 2u);
  EXPECT_EQ(manager->playList[0].get(), star);
  EXPECT_EQ(manager->playList[1].get(), moon);
  EXPECT_FALSE(star->inSidebar);
  EXPECT_EQ(star->object().parent(), timeline);
  EXPECT_EQ(star->transform().localPosition(), (Vec3{-240, -60, 0}));
  EXPECT_EQ(star->mode, ModalObject::EAduioClips::Normal);
  EXPECT_EQ(star->sprite->spriteName(), "Star_n");
  EXPECT_EQ(moon->transform().localPosition(), (Vec3{100, 50, 0}));
  EXPECT_EQ(moon->mode, ModalObject::EAduioClips::High);
  EXPECT_EQ(moon->sprite->spriteName(), "Moon_a");
  EXPECT_FLOAT_EQ(moon->sprite->transform().localScale().y, 120.0f / 160.0f);
  EXPECT_TRUE(sun->inSidebar);
  EXPECT_EQ(sun->object().parent(), sidebar);
  EXPECT_FALSE(emitter(*star).isPlaying()) << "laid out quietly";
  EXPECT_FALSE(emitter(*moon).isPlaying());
  EXPECT_EQ(saves(), 0u) << "laying out saves nothing";
  EXPECT_EQ(composition->lastSaved(), text);

  // The restored shapes are the child's to change again.
  dragTo(*sun, {-400, 0, 0});
  frame();
  EXPECT_EQ(saves(), 1u);
  EXPECT_NE(saved()->find("{\"name\":\"Sun\",\"x\":-400.0,\"y\":0.0,\"form\":\"Normal\"},{\"name\":\"Star\""),
            std::string::npos)
      << *saved();
}

TEST_F(CompositionSaveTest, EveryChangeIsSavedOnceAtTheNextFrame) {
  start();
  dragTo(*star, {-240, -60, 0});
  frame();
  EXPECT_EQ(saves(), 1u);

  // A reshape through the form buttons, two in one frame: one save, with the last form.
  manager->SetLow();
  manager->SetLong();
  EXPECT_EQ(saves(), 1u) << "not saved before the next frame";
  frame();
  EXPECT_EQ(saves(), 2u);
  EXPECT_NE(saved()->find("\"form\":\"Long\""), std::string::npos) << *saved();

  // Dropped again elsewhere on the timeline: the new place.
  dragTo(*star, {-100, 20, 0});
  frame();
  EXPECT_EQ(saves(), 3u);
  EXPECT_NE(saved()->find("\"x\":-100.0,\"y\":20.0"), std::string::npos) << *saved();

  // A press that changes nothing on the timeline, and frames without changes: no save.
  tap(*sun);
  frames(5);
  EXPECT_EQ(saves(), 3u);

  // Back to the sidebar after a drag.
  dragTo(*star, {500, 0, 0});
  ASSERT_TRUE(star->inSidebar);
  frame();
  EXPECT_EQ(saves(), 4u);
  EXPECT_EQ(saved(), EMPTY);
}

TEST_F(CompositionSaveTest, AResetIsSavedAsAnEmptyComposition) {
  start();
  dragTo(*star, {-240, -60, 0});
  dragTo(*moon, {100, 50, 0});
  frame();
  ASSERT_EQ(saves(), 2u);
  manager->Reset();
  frame();
  EXPECT_EQ(saves(), 3u) << "one save for the whole reset";
  EXPECT_EQ(saved(), EMPTY);

  restart();
  start();
  EXPECT_TRUE(log().contains("Composition laid out: 0 shapes on the timeline"));
  EXPECT_TRUE(manager->playList.empty());
}

TEST_F(CompositionSaveTest, ASaveTextThatIsNoCompositionOfTheseShapesIsLeftAsideAndKept) {
  const std::string star = "{\"name\":\"Star\",\"x\":-240,\"y\":-60,\"form\":\"High\"}";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"unreadable", "{\"composition\":1,\"shapes\":[{\"name\":\"Star\""},
      {"another game's", "{\"levels\":[{\"stars\":3}],\"coins\":12}"},
      {"another version", "{\"composition\":2,\"shapes\":[" + star + "]}"},
      {"no shapes", "{\"composition\":1}"},
      {"a shape it does not know",
       "{\"composition\":1,\"shapes\":[" + star + ",{\"name\":\"Comet\",\"x\":0,\"y\":0,\"form\":\"Normal\"}]}"},
      {"a shape twice", "{\"composition\":1,\"shapes\":[" + star + "," + star + "]}"},
      {"a form it does not know",
       "{\"composition\":1,\"shapes\":[{\"name\":\"Star\",\"x\":0,\"y\":0,\"form\":\"Loud\"}]}"},
      {"no place", "{\"composition\":1,\"shapes\":[{\"name\":\"Star\",\"form\":\"Normal\"}]}"},
      {"a place far away",
       "{\"composition\":1,\"shapes\":[{\"name\":\"Star\",\"x\":1e300,\"y\":0,\"form\":\"Normal\"}]}"},
      {"a place that is text", "{\"composition\":1,\"shapes\":[{\"name\":\"Star\",\"x\":\"left\",\"y\":0}]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VumApp::SaveGameData(c.text);
    restart();
    start();
    EXPECT_FALSE(log().texts(LogLevel::Warning).empty());
    EXPECT_FALSE(log().contains("Composition laid out"));
    EXPECT_TRUE(manager->playList.empty());
    for (ModalObject* s : {this->star, moon, sun}) {
      EXPECT_TRUE(s->inSidebar);
      EXPECT_EQ(s->object().parent(), sidebar);
      EXPECT_EQ(s->mode, ModalObject::EAduioClips::Normal);
    }
    frames(3);
    EXPECT_EQ(saved(), c.text) << "the save stays until the child changes something";
  }
  // The first change replaces it.
  dragTo(*moon, {0, 0, 0});
  frame();
  EXPECT_EQ(saved(), "{\"composition\":1,\"shapes\":[{\"name\":\"Moon\",\"x\":0.0,\"y\":0.0,\"form\":\"Normal\"}]}");
}

TEST_F(CompositionSaveTest, ShapesPlacedBeforeTheSaveArrivesAreKeptAndSavedInsteadOfIt) {
  restart(false);
  VumApp::SaveGameData("{\"composition\":1,\"shapes\":[{\"name\":\"Star\",\"x\":-240,\"y\":-60,\"form\":\"High\"}]}");
  frames(3);
  EXPECT_FALSE(composition->loaded()) << "the save is asked for once the platform is up";
  dragTo(*sun, {-300, 0, 0});
  frames(3);
  EXPECT_EQ(saves(), 0u) << "nothing is saved before the save has been looked at";

  platform->Initialize(false);
  frames(2);
  EXPECT_TRUE(composition->loaded());
  EXPECT_TRUE(log().contains(LogLevel::Warning, "before the saved composition arrived"));
  EXPECT_TRUE(star->inSidebar);
  EXPECT_EQ(saves(), 1u);
  EXPECT_EQ(saved(), "{\"composition\":1,\"shapes\":[{\"name\":\"Sun\",\"x\":-300.0,\"y\":0.0,\"form\":\"Normal\"}]}");
}

}  // namespace
