#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/AssetLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/Scenes.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

// The whole app in this process from its start scene, with the packaged resources of the build
// (VUM_APP_RESOURCES, which app_core gives its users), a data folder and a shared session file of
// the test's own. The API and the public site are on a port that refuses connections, so the
// start-up goes offline; scripts of the headless runner drive it from there.
class OfflineAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::StaticState::resetAll();
    engine::storage::Resources::setRoot(VUM_APP_RESOURCES);
    engine::storage::DataFolder::setPath(temp / "data");
    VumAppPluginBridge::setSessionFile(temp / "active-session");
    Qerto::Framework::Managers::PlatformConfig::setCurrent(
        testPlatformConfig("https://127.0.0.1:1", "http://127.0.0.1:1"));
    app::AssetLibrary::verifyCatalog();
    app::scenes::registerAll(world);
    world.loadScene(app::scenes::kStart);
  }
  void TearDown() override {
    if (!world.hasQuit()) world.quit();
    engine::StaticState::resetAll();
  }

  // Runs the script's steps unpaced; a step that fails fails the test with the runner's report.
  void drive(const std::string& text) {
    app::Script script;
    ASSERT_FALSE(app::HeadlessRunner::parse(text, script));
    std::ostringstream out;
    app::HeadlessRunner runner(world, out, false);
    ASSERT_EQ(runner.run(script, false), 0) << out.str();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1.0 / 60);
  }

  TempFolder temp;
  engine::World world;
};

}  // namespace testing_support
