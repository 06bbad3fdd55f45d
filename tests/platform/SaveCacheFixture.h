#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"

namespace platform_saves_testing {

using Qerto::Framework::Managers::VumApp;
using GameSessionData = VumApp::GameSessionData;
using ReportSessionsData = VumApp::ReportSessionsData;
using ReportSessionsResultData = VumApp::ReportSessionsResultData;
using GameData = VumApp::GameData;
using Qerto::Framework::Managers::VumSaveCache;
using PlayerData = VumApp::PlayerData;

// The data folder outlives the world, so components that write on destruction still find it.
struct DataFolderHolder {
  testing_support::TempFolder folder;
};

// A world with a fresh persistent data folder, helpers to read and write its files, and a
// platform manager that is present (for its `debug` flag and as the host of requests) but does
// not run its start-up.
class SaveCacheTest : protected DataFolderHolder, public testing_support::WorldTest {
 protected:
  SaveCacheTest() { engine::storage::DataFolder::setPath(folder.path()); }

  // As if the app started again: no objects, no class state, the same data folder.
  void restart() {
    while (!world().roots().empty()) world().destroyImmediate(*world().roots().front());
    engine::StaticState::resetAll();
    engine::storage::DataFolder::setPath(folder.path());
    log().clear();
    app_ = nullptr;
  }

  void removeAllData() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      std::filesystem::remove_all(entry.path());
  }

  VumApp& platform() {
    if (!app_) {
      auto& holder = world().create("Platform");
      app_ = &holder.addComponent<VumApp>();
      app_->setEnabled(false);
      app_->gameID = 7;
    }
    return *app_;
  }
  void useDebug(bool on) { platform().debug = on; }

  static GameSessionData session(const std::string& player, const std::string& start,
                                 std::optional<std::string> data = std::nullopt) {
    GameSessionData s;
    s.player_id = player;
    s.game_id = 7;
    s.game_info = std::vector<std::string>{};
    s.game_data = std::move(data);
    s.date_start = start;
    s.date_end = start;
    s.user_agent = "Linux 6.1 x86_64";
    return s;
  }

  std::string dataPath(const std::string& name) const { return (folder.path() / name).string(); }
  bool dataExists(const std::string& name) const { return std::filesystem::exists(folder.path() / name); }
  std::string readData(const std::string& name) const {
    std::ifstream in(folder.path() / name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name << " is missing";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void writeData(const std::string& name, const std::string& content) const {
    std::ofstream(folder.path() / name, std::ios::binary | std::ios::trunc) << content;
  }
  // A folder where the file should be: every write of the file fails, whoever runs the test.
  void blockData(const std::string& name) const { std::filesystem::create_directory(folder.path() / name); }
  void unblockData(const std::string& name) const { std::filesystem::remove_all(folder.path() / name); }

 private:
  VumApp* app_ = nullptr;
};

}  // namespace platform_saves_testing
