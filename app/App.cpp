#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "app/AssetLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/device/AndroidEmulation.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"

namespace app {

namespace fs = std::filesystem;
using Qerto::Framework::Managers::ConfigError;
using Qerto::Framework::Managers::PlatformConfig;

namespace {

// The app's part of the packaged configuration.
struct AppConfigFile {
  std::string dataFolder;
  std::string manifestsFolder;
  VUM_RECORD(AppConfigFile, dataFolder, manifestsFolder)
};

void readAppConfig(AppOptions& o) {
  auto text = engine::storage::Resources::loadText("Config/app");
  if (!text) return;
  std::optional<AppConfigFile> file;
  try {
    file = engine::json::read<AppConfigFile>(*text);
  } catch (const engine::json::ReadError& e) {
    throw ConfigError(std::string("The app configuration (Config/app) cannot be read: ") + e.what());
  }
  if (!file) return;
  if (!o.dataFolder && !file->dataFolder.empty()) o.dataFolder = file->dataFolder;
  if (!o.manifests && !file->manifestsFolder.empty()) o.manifests = file->manifestsFolder;
}

}  // namespace

AppOptions AppOptions::take(std::vector<std::string>& args) {
  AppOptions o;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::optional<std::string> inlineValue;
    if (auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a = a.substr(0, eq);
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--fast")
      o.fast = true;
    else if (a == "--startup-time")
      o.startupTime = true;
    else if (a == "--script")
      o.script = value();
    else if (a == "--data")
      o.dataFolder = value();
    else if (a == "--resources")
      o.resources = value();
    else if (a == "--manifests")
      o.manifests = value();
    else if (a == "--active-session")
      o.activeSessionFile = value();
    else
      rest.push_back(args[i]);
  }
  args = rest;
  return o;
}

std::string usage() {
  return "usage: vumplay [options]\n"
         "\n"
         "The app:\n"
         "  --headless              run without window or sound on the simulated clock, driven by a script\n"
         "  --script FILE           the script of the headless run (default: the bundled demo, which logs in\n"
         "                          to the local platform server scripts/run starts)\n"
         "  --fast                  do not pace the headless run to the wall clock\n"
         "  --data DIR              the persistent data folder (default: " +
         engine::storage::DataFolder::defaultPath().string() +
         ")\n"
         "  --resources DIR         the packaged resources to use\n"
         "  --manifests DIR         the installed-app manifests of the emulated device\n"
         "  --active-session FILE   the device's active-session file (default: " +
         VumAppPluginBridge::sessionFile().string() +
         ")\n"
         "  --startup-time          print the time from the start to the first frame presented\n"
         "  --help                  this text\n"
         "\n"
         "The platform (the packaged Config/platform.json, or --config FILE, then these):\n"
         "  --config FILE  --server NAME  --development-url URL  --production-url URL  --site-url URL\n"
         "  --app-token HEX  --game-id N  --debug | --no-debug  --ca-file PATH\n"
         "\n"
         "The window:\n"
         "  --screenshot FILE --after SECONDS   write the frame as a PNG after that much game time, then end\n"
         "\n"
         "Script commands: wait SECONDS, frames N, click PATH, type PATH TEXT, select PATH INDEX,\n"
         "  toggle PATH on|off, tap X Y, drag PATH X Y, key NAME, pause, resume, scene INDEX,\n"
         "  expect-log TEXT, dump PATH, quit. A PATH with spaces goes in double quotes.\n";
}

int runApp(std::vector<std::string> args, std::ostream& out, std::ostream& err, const WindowedRun& windowed) {
  const auto started = std::chrono::steady_clock::now();
  AppOptions options;
  try {
    options = AppOptions::take(args);
  } catch (const std::invalid_argument& e) {
    err << "vumplay: " << e.what() << "\n";
    return 2;
  }
  if (options.help) {
    out << usage();
    return 0;
  }
  if (options.resources) {
    if (!fs::is_directory(*options.resources)) {
      err << "vumplay: the resources folder " << options.resources->string() << " does not exist\n";
      return 2;
    }
    engine::storage::Resources::setRoot(*options.resources);
  }

  PlatformConfig config;
  try {
    readAppConfig(options);
    config = PlatformConfig::load(args);
  } catch (const ConfigError& e) {
    err << "vumplay: " << e.what() << "\n";
    return 2;
  }
  if (options.headless && !args.empty()) {
    err << "vumplay: unknown argument '" << args.front() << "'\n" << usage();
    return 2;
  }
  if (options.dataFolder) engine::storage::DataFolder::setPath(*options.dataFolder);
  if (options.manifests) engine::device::AndroidEmulation::setAppsFolder(*options.manifests);
  if (options.activeSessionFile) VumAppPluginBridge::setSessionFile(*options.activeSessionFile);
  PlatformConfig::setCurrent(config);

  Script script;
  if (options.headless) {
    std::optional<std::string> text;
    std::string name;
    if (options.script) {
      name = options.script->string();
      text = engine::storage::readFile(*options.script);
    } else {
      name = "the bundled demo script (Scripts/demo)";
      text = engine::storage::Resources::loadText("Scripts/demo");
    }
    if (!text) {
      err << "vumplay: cannot read " << name << "\n";
      return 2;
    }
    if (auto e = HeadlessRunner::parse(*text, script)) {
      err << "vumplay: " << name << ": " << e->message << "\n";
      return 2;
    }
  }

  try {
    AssetLibrary::verifyCatalog();
  } catch (const MissingAsset& e) {
    err << "vumplay: " << e.what() << "\n";
    return 3;
  }

  engine::World world;
  engine::World::setCurrent(&world);
  scenes::registerAll(world);
  bool firstFrameSeen = false;
  auto firstFramePresented = [&] {
    if (firstFrameSeen || !options.startupTime) return;
    firstFrameSeen = true;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    char line[64];
    std::snprintf(line, sizeof line, "%.1f", took.count());
    err << "vumplay: first frame presented " << line << " ms after the start\n" << std::flush;
  };
  int code = 0;
  try {
    if (options.headless) {
      HeadlessRunner runner(world, out, !options.fast);
      // Headless, a frame is done with its render phase.
      const int hook = world.addFrameHook(engine::FramePhase::Render, firstFramePresented);
      world.loadScene(scenes::kStart);
      code = runner.run(script);
      world.removeFrameHook(hook);
    } else {
      world.loadScene(scenes::kStart);
      code = windowed ? windowed(world, args, err, firstFramePresented) : 1;
    }
  } catch (const MissingAsset& e) {
    err << "vumplay: " << e.what() << "\n";
    code = 3;
  }
  if (!world.hasQuit()) world.quit();
  return code;
}

}  // namespace app
