#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/AssetLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/ParentsChoices.h"
#include "app/Scenes.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/ParentGate.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"
#include "tests/support/TempFolder.h"
#include "ui/ParentGatePanel.h"
#include "ui/VumAppUI.h"

namespace parentstest {

#define GATE "Platform/Canvas/ParentGatePanel/PanelParentGatePanel/"
#define CORNER "Platform/Canvas/ParentsCornerPanel/PanelParentsCornerPanel/"

// The whole app in this process, offline, started as runApp starts it and driven by scripts, so a
// test reaches its panels; stop() and start() again make a restart on the same data folder.
class ParentsFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override {
    stop();
    engine::StaticState::resetAll();
  }

  // The device's language is part of what a restart keeps.
  void start(bool gate = true, const std::string& deviceLocale = "en_US.UTF-8") {
    engine::StaticState::resetAll();
    engine::device::Device::setLocale(deviceLocale);
    engine::storage::Resources::setRoot(VUM_APP_RESOURCES);
    engine::storage::DataFolder::setPath(temp / "data");
    VumAppPluginBridge::setSessionFile(temp / "active-session");
    Qerto::Framework::Managers::PlatformConfig config;
    config.developmentURL = "https://127.0.0.1:1/wsmobile/v1";
    config.productionURL = config.developmentURL;
    config.siteURL = "http://127.0.0.1:1";
    config.appToken = std::string(40, 'a');
    config.gameID = 1;
    Qerto::Framework::Managers::PlatformConfig::setCurrent(config);
    engine::device::ParentGate::setRequired(gate);
    app::AssetLibrary::verifyCatalog();
    world = std::make_unique<engine::World>();
    engine::World::setCurrent(world.get());
    app::scenes::registerAll(*world);
    app::ParentsChoices::applyAtStart(*world);
    world->loadScene(app::scenes::kStart);
    // The offline start waits on a refused connection in real time, which an unpaced run outruns.
    for (int i = 0; i < 400 && world->currentScene() != app::scenes::kMenu; ++i) {
      drive("wait 0.1\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(world->currentScene(), app::scenes::kMenu) << "the play menu after the offline start";
  }

  void stop() {
    if (!world) return;
    if (!world->hasQuit()) world->quit();
    world.reset();
  }

  void drive(const std::string& text) {
    app::Script script;
    ASSERT_FALSE(app::HeadlessRunner::parse(text, script));
    std::ostringstream out;
    app::HeadlessRunner runner(*world, out, false);
    ASSERT_EQ(runner.run(script, false), 0) << out.str();
  }

  Qerto::Framework::UI::VumAppUI& ui() { return *Qerto::Framework::UI::VumAppUI::Instance(); }
  Qerto::Framework::UI::ParentGatePanel& gate() { return *ui().parentGatePanel; }
  std::string question() { return gate().questionText->text; }
  // The product the question asks for, read off the screen as a grown-up reads it.
  int answer() {
    int left = 0, right = 0;
    EXPECT_EQ(std::sscanf(question().c_str(), "%d \xc3\x97 %d", &left, &right), 2) << question();
    return left * right;
  }
  // Types a number on the pad and confirms it, by clicks.
  void type(int number) {
    std::string script;
    for (char digit : std::to_string(number)) script += std::string("click " GATE "Key") + digit + "\n";
    drive(script + "click " GATE "KeyOk\nframes 2\n");
  }

  testing_support::TempFolder temp;
  std::unique_ptr<engine::World> world;
};

}  // namespace parentstest
