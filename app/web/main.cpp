#include <emscripten.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AssetCatalog.h"
#include "app/AssetLibrary.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/Layout.h"
#include "app/ParentsChoices.h"
#include "app/Scenes.h"
#include "engine/backend/sdl/SystemServices.h"
#include "engine/backend/web/BrowserWindow.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/ParentGate.h"
#include "engine/storage/Storage.h"
#include "localization/QertoLanguage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"

namespace {

// Takes a flag out of the arguments; true when it was there.
bool takeFlag(std::vector<std::string>& args, const std::string& flag) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it != flag) continue;
    args.erase(it);
    return true;
  }
  return false;
}

// Takes "--script NAME" out of the arguments: a packaged script ("demo", "demo-offline") the page
// runs as the headless runner would, drawing every frame.
std::optional<std::string> takeScript(std::vector<std::string>& args) {
  std::optional<std::string> name;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--script") continue;
    name = args[i + 1];
    args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    break;
  }
  return name;
}

// What the scenes draw from packaged pictures, as the renderer names them: the atlases' pages, the
// whole textures and the canvas sprites (at one pixel a unit, the page's density).
std::vector<std::string> scenePictures() {
  using namespace app::assets;
  std::vector<std::string> paths;
  for (const char* atlas : {"Figures", "Shapes", "Controls"})
    paths.push_back(app::AssetLibrary::atlas(atlas)->texture()->path);
  for (const auto& t : kTextures) paths.push_back(app::AssetLibrary::texture(std::string(t.name))->path);
  for (const auto& s : kUiSprites) paths.push_back("Sprites/" + std::string(s.name));
  return paths;
}

}  // namespace

// The app in a web page (scripts/web). The page hands over its address's query as options
// (shell.html: "?site-url=http://127.0.0.1:8080" becomes --site-url http://127.0.0.1:8080); the
// API defaults to the page's own server. The data folder is the page's IndexedDB, mounted at
// /data and read before this runs (pre.js); the packed resources are at /resources.
int main(int argc, char** argv) {
  using Qerto::Framework::Managers::ConfigError;
  using Qerto::Framework::Managers::PlatformConfig;
  std::vector<std::string> args(argv + 1, argv + argc);
  // No installed-app scan and addresses in a new tab, as the app does on a web player.
  engine::device::Device::setPlatform(engine::device::PlatformKind::WebPlayer);
  engine::storage::Resources::setRoot("/resources");
  engine::storage::DataFolder::setPath("/data/vumplay");
  VumAppPluginBridge::setSessionFile("/data/qerto-vumapp/active-session");
  const auto scriptName = takeScript(args);
  const bool drawTimes = takeFlag(args, "--draw-times");
  app::Script script;
  if (scriptName) {
    const std::string resource = "Scripts/" + *scriptName;
    auto text =
        resource.find("..") == std::string::npos ? engine::storage::Resources::loadText(resource) : std::nullopt;
    if (!text) {
      std::cerr << "vumplay: no packaged script " << *scriptName << "\n";
      return 2;
    }
    if (auto e = app::HeadlessRunner::parse(*text, script)) {
      std::cerr << "vumplay: " << resource << ": " << e->message << "\n";
      return 2;
    }
  }
  PlatformConfig config;
  try {
    // The platform's options and the parent gate; the app's others (folders, headless runs) are
    // the page's own here.
    const auto options = app::parseCommandLine(args);
    config = PlatformConfig::load(options.platformFile, options.platform);
    // A new tab is the world outside as much as a browser is: behind the gate, as in the window.
    engine::device::ParentGate::setRequired(options.parentGate.value_or(true));
  } catch (const app::CommandLineError& e) {
    std::cerr << "vumplay: " << e.what() << "\n";
    return 2;
  } catch (const ConfigError& e) {
    std::cerr << "vumplay: " << e.what() << "\n";
    return 2;
  }
  PlatformConfig::setCurrent(config);
  try {
    app::AssetLibrary::verifyCatalog();
  } catch (const app::MissingAsset& e) {
    std::cerr << "vumplay: " << e.what() << "\n";
    return 3;
  }
  // The browser's language, before the start scene picks the app's language from the device.
  engine::sdl::applyPreferredLocale();
  // Never destroyed: the browser calls the frame loop for as long as the page is open.
  auto* world = new engine::World;
  engine::World::setCurrent(world);
  app::scenes::registerAll(*world);
  // The parents' volume, mute and language, as the window starts with them.
  app::ParentsChoices::applyAtStart(*world);
  world->loadScene(app::scenes::kStart);
  std::cout << "vumplay: the app's language: "
            << Qerto::Framework::Localization::LanguageCodeName(
                   Qerto::Framework::Localization::QertoLanguage::CurrentLanguage())
            << std::endl;
  engine::web::BrowserOptions options;
  options.referenceResolution = app::layout::kReferenceResolution;
  options.clearColor = {1.0f, 0.92f, 0.70f, 1};
  options.reportDrawTimes = drawTimes;
  options.pictures = scenePictures();
  options.onFramePresented = [](int frames) {
    if (frames != 1) return;
    // The page's clock starts with its navigation.
    char line[96];
    std::snprintf(line, sizeof line, "vumplay: first frame presented %.0f ms after the page's start",
                  emscripten_get_now());
    std::cout << line << std::endl;
  };
  if (!scriptName) return engine::web::runInBrowser(*world, options) ? 0 : 1;
  if (!engine::web::driveFromLoop(*world, options)) return 1;
  // Paced, as the headless runner: the 5 s watchdog and the server's replies keep their timing.
  app::HeadlessRunner runner(*world, std::cout, true);
  const int code = runner.run(script);
  std::cout << "vumplay: script ended with exit code " << code << std::endl;
  return code;
}
