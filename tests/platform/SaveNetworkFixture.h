#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"
#include "platform/VumComunications.h"
#include "platform/VumDebug.h"
#include "platform/VumSaveCache.h"
#include "tests/platform/SaveCacheFixture.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/server/TestServer.h"
#include "ui/VumAppUI.h"

namespace platform_saves_testing {

// SaveCacheTest with a loopback server behind the platform's addresses (the server base, below
// API, and the public web site root that the probe fetches), a UI root with an access icon and a
// debug console.
class SaveNetworkTest : public SaveCacheTest {
 public:
  // The server's paths of the platform's endpoints.
  static std::string API(const std::string& endpoint) { return "/wsmobile/v1" + endpoint; }

 protected:
  SaveNetworkTest() { online(); }

  testing_support::TestServer server;

  void restartOnline() {
    restart();
    server.clearRequests();
    online();
  }

  void knownPlayer(const std::string& id) { VumApp::SetPlayerData(std::make_shared<PlayerData>(id, "Ann")); }

  // The probe finds no site: nothing listens on the address.
  void networkDown() { useAddresses(server.origin(), "http://127.0.0.1:1"); }

  bool accessIconShown() const { return icon_ && icon_->activeSelf(); }

  // The lines of the on-screen debug console, oldest first.
  std::vector<std::string> consoleLines() const {
    std::vector<std::string> lines;
    if (!console_) return lines;
    for (const auto& line : console_->object().children())
      if (auto* text = line->getComponentInChildren<engine::canvas::Text>(true)) lines.push_back(text->text);
    return lines;
  }
  bool consoleHas(const std::string& line) const {
    auto lines = consoleLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Frames paced to the wall clock, so the requests' frame-time watchdog means real seconds.
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 10) {
    return testing_support::runPaced(world(), condition, realSeconds);
  }
  void runFor(double seconds) {
    double until = world().time().time() + seconds;
    runUntil([&] { return world().time().time() >= until; });
  }
  bool runUntilFlushed() {
    return runUntil([] { return !VumSaveCache::isFlushing(); });
  }

 private:
  void online() {
    platform();
    auto& root = world().create("UI");
    auto& icon = world().create("AccessIcon", &root);
    auto& ui = root.addComponent<Qerto::Framework::UI::VumAppUI>();
    ui.accessIcon = engine::Ref<engine::SceneObject>(&icon);
    ui.SetAccessIconEnabled(false);
    icon_ = engine::Ref<engine::SceneObject>(&icon);

    auto& debugRoot = world().create("Debug");
    auto& content = world().create("Content", &debugRoot);
    auto& lines = content.addComponent<engine::canvas::RectTransform>();
    auto& console = debugRoot.addComponent<Qerto::Framework::Managers::VumDebug>();
    console.maxLines = 1000;
    console.content = engine::Ref<engine::canvas::RectTransform>(&lines);
    console.deugTextPrefab = [](engine::World& w) -> engine::SceneObject& {
      auto& line = w.create("Line");
      line.addComponent<engine::canvas::Text>();
      return line;
    };
    console_ = engine::Ref<engine::canvas::RectTransform>(&lines);
    server.reply("/", {200, "<html>site</html>", "text/html"});
    useAddresses(server.origin(), server.origin());
  }
  void useAddresses(const std::string& origin, const std::string& siteRoot) {
    Qerto::Framework::Managers::PlatformConfig config;
    config.developmentURL = origin + "/wsmobile/v1";
    config.productionURL = origin + "/wsmobile/v1";
    config.siteURL = siteRoot;
    config.appToken = testing_support::TEST_APP_TOKEN;
    config.gameID = 7;
    Qerto::Framework::Managers::PlatformConfig::setCurrent(config);
  }

  engine::Ref<engine::SceneObject> icon_;
  engine::Ref<engine::canvas::RectTransform> console_;
};

}  // namespace platform_saves_testing
