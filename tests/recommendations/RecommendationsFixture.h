#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/World.h"
#include "engine/device/AndroidEmulation.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"
#include "recommendations/GameRecommendationsPanel.h"
#include "recommendations/GameRecommendationsReceived.h"
#include "recommendations/PluginWrapper.h"
#include "recommendations/TrophiesPanel.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"
#include "ui/VumAppUI.h"

namespace recommendations_testing {

using engine::device::AndroidEmulation;
using engine::device::Device;
using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::UI::GameRecommendationsPanel;
using Qerto::Framework::UI::GameRecommendationsReceived;
using Qerto::Framework::UI::TrophiesPanel;
using Qerto::Framework::UI::VumAppUI;
using testing_support::ScriptedReply;
using testing_support::TEST_APP_TOKEN;

struct Folders {
  testing_support::TempFolder data;
  testing_support::TempFolder apps;
};

// The platform objects these features meet: a manager that hosts the requests but runs no
// start-up, the UI root with its access icon, the trophies panel, the recommendations panel and
// the slots object carrying three online slots, three offline slots and the single-app slot. The
// server API is a loopback HTTPS server, the pictures come from a plain HTTP server, and the
// emulated device lists the app manifests of a temporary folder.
class RecommendationsWorld : protected Folders, public testing_support::WorldTest {
 protected:
  RecommendationsWorld() {
    engine::storage::DataFolder::setPath(data.path());
    Device::setOpenMode(engine::device::OpenMode::Record);
    // The app's plug-in, served by the emulated device as the app ships it.
    engine::AppIdentity::set({"vumplay", "mx.qerto.vumplay", PluginWrapper::PLUGIN_CLASS});
    AndroidEmulation::setAppsFolder(apps.path());
    useApi(api.origin());

    app = &testing_support::addPlatformManager(world());

    auto& root = world().create("UI");
    ui = &root.addComponent<VumAppUI>();
    auto& icon = world().create("AccessIcon", &root);
    ui->accessIcon = &icon;

    auto& trophiesObject = world().create("TrophiesPanel", &root);
    trophies = &trophiesObject.addComponent<TrophiesPanel>();
    trophies->panelTrophies = &world().create("Content", &trophiesObject);
    trophies->trophiesAmount =
        &world().create("Amount", trophies->panelTrophies.get()).addComponent<engine::canvas::Text>();
    ui->trophiesPanel = trophies;

    auto& panelObject = world().create("RecommendationsPanel", &root);
    panel = &panelObject.addComponent<GameRecommendationsPanel>();
    panel->panelRecomendations = &world().create("Content", &panelObject);
    ui->gameRecommendationsPanel = panel;

    auto& slots = world().create("Recommendations", &root);
    online = &slots.addComponent<GameRecommendationsReceived>();
    offline = &slots.addComponent<PluginWrapper>();
    for (int i = 0; i < 3; ++i) {
      auto& o = world().create("Online" + std::to_string(i), &slots);
      GameRecommendationsReceived::Game g;
      g.go = &o;
      g.name = &world().create("Name", &o).addComponent<engine::canvas::Text>();
      g.image = &world().create("Image", &o).addComponent<engine::canvas::Image>();
      g.button = &world().create("Button", &o).addComponent<engine::canvas::Button>();
      o.setActive(false);
      online->game.push_back(g);
      offline->game.push_back(offlineSlot("Offline" + std::to_string(i), slots));
    }
    offline->onlyOne = offlineSlot("OnlyOne", slots);
    online->onlyOne = offline->onlyOne.go;
    ui->gameRecommendationsReceived = online;
    frame();  // the panels' start steps hide them
  }

  void useApi(const std::string& origin) {
    PlatformConfig config = testing_support::testPlatformConfig(origin, "http://127.0.0.1:1");
    config.caFile = certificates.caFile().string();
    PlatformConfig::setCurrent(config);
  }
  // Nothing listens there: every API request fails at once.
  void networkDown() { useApi("https://127.0.0.1:1"); }

  // Frames paced to the wall clock, so the requests' 5 s frame-time watchdog means real seconds.
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 10) {
    return testing_support::runPaced(world(), condition, realSeconds);
  }
  // Frames as fast as they go: frame time runs far ahead of the wall clock.
  bool runFast(const std::function<bool()>& condition, double realSeconds = 10) {
    engine::World::RunLimits limits;
    limits.realSeconds = realSeconds;
    return world().runUntil(condition, limits);
  }
  void runFastFor(double seconds) {
    const double until = world().time().time() + seconds;
    runFast([&] { return world().time().time() >= until; });
  }

  // An installed app of the emulated device, with a 4 x 4 PNG icon of one colour.
  void install(const std::string& file, const std::string& label, const std::string& package, bool system = false,
               uint8_t red = 10) {
    const std::string icon = file + ".png";
    auto bytes = testing_support::pngBytes(4, 4, {red, 20, 30, 255});
    std::ofstream(apps / icon, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    writeApp(file + ".json", R"({"label": ")" + label + R"(", "package": ")" + package + R"(", "system": )" +
                                 (system ? "true" : "false") + R"(, "icon": ")" + icon + R"(", "command": ["run-)" +
                                 package + R"("]})");
  }
  void writeApp(const std::string& name, const std::string& text) { std::ofstream(apps / name) << text; }

  // A picture the image server answers with.
  void servePicture(const std::string& path, int width, int height, double delaySeconds = 0) {
    auto bytes = testing_support::pngBytes(width, height, {200, 100, 50, 255});
    ScriptedReply r{200, std::string(bytes.begin(), bytes.end()), "image/png"};
    r.delaySeconds = delaySeconds;
    images.reply(path, r);
  }
  std::string picture(const std::string& path) const { return images.origin() + path; }

  static bool active(const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); }

  testing_support::TestCertificates certificates;
  testing_support::TestServer api{certificates};
  testing_support::TestServer images;
  VumApp* app = nullptr;
  VumAppUI* ui = nullptr;
  TrophiesPanel* trophies = nullptr;
  GameRecommendationsPanel* panel = nullptr;
  GameRecommendationsReceived* online = nullptr;
  PluginWrapper* offline = nullptr;

 private:
  PluginWrapper::Game offlineSlot(const std::string& name, engine::SceneObject& parent) {
    auto& o = world().create(name, &parent);
    PluginWrapper::Game g;
    g.go = &o;
    g.name = &world().create("Name", &o).addComponent<engine::canvas::Text>();
    auto& button = world().create("Button", &o);
    g.button = &button.addComponent<engine::canvas::Button>();
    button.addComponent<engine::canvas::Image>();
    return g;
  }
};

}  // namespace recommendations_testing
