/*
 * Takes the app from its arguments to an exit code in a fixed order: options, resources root,
 * configuration, script, display check, asset check, then the world and its start scene. The
 * checks up to the assets return before a world exists, so a bad option or an absent picture is
 * reported on err without a scene being loaded. Settings such as the data folder are handed to
 * static setters of the engine, which is why they are made before the world. Headless, a
 * HeadlessRunner runs the script; otherwise control passes to the windowed callback, and both ways
 * end with the world having quit.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>

#include "app/AssetLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/ParentsChoices.h"
#include "app/Scenes.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/device/AndroidEmulation.h"
#include "engine/device/Device.h"
#include "engine/device/ParentGate.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"
#include "recommendations/PluginWrapper.h"

namespace app {

namespace fs = std::filesystem;
using Qerto::Framework::Managers::ConfigError;
using Qerto::Framework::Managers::PlatformConfig;

namespace {

// The app's part of the packaged configuration.
struct AppConfigFile {
  // An empty folder counts as not set: readAppConfig then leaves the option as it was.
  std::string dataFolder;
  std::string manifestsFolder;
  bool parentGate = true;
  VUM_RECORD(AppConfigFile, dataFolder, manifestsFolder, parentGate)
};

// Fills the options the command line left empty, so it has to run after parseCommandLine: with
// --no-parent-gate the option already holds false, and a true in the file changes nothing. An
// absent file is no error, while one that cannot be read becomes a ConfigError, which runApp turns
// into code 2.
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
  if (!o.parentGate) o.parentGate = file->parentGate;
}

}  // namespace

int runApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const WindowedRun& windowed,
           const DisplayCheck& displayProblem, const SystemLocale& systemLocale) {
  const auto started = std::chrono::steady_clock::now();
  engine::AppIdentity::set({"vumplay", "mx.qerto.vumplay", PluginWrapper::PLUGIN_CLASS});
  AppOptions options;
  try {
    options = parseCommandLine(args);
  } catch (const CommandLineError& e) {
    err << "vumplay: " << e.what() << "\n";
    return 2;
  }
  // The arguments have parsed by now, so an unknown option beside --help ends with code 2 instead
  // of the help text.
  if (options.help) {
    out << usage();
    return 0;
  }
  if (options.version) {
    out << "vumplay " << engine::device::Device::buildVersion() << "\n";
    return 0;
  }
  if (options.headless && options.screenshot) {
    err << "vumplay: screenshots need the window: run without --headless (where there is no display, under "
           "xvfb-run -a)\n";
    return 2;
  }
  if (options.resources) {
    if (!fs::is_directory(*options.resources)) {
      err << "vumplay: the resources folder " << options.resources->string() << " does not exist\n";
      return 2;
    }
    // Has to come before readAppConfig, the bundled script and the asset check, which all look
    // under this root.
    engine::storage::Resources::setRoot(*options.resources);
  }

  PlatformConfig config;
  try {
    readAppConfig(options);
    config = PlatformConfig::load(options.platformFile, options.platform);
  } catch (const ConfigError& e) {
    err << "vumplay: " << e.what() << "\n";
    return 2;
  }
  if (options.dataFolder) engine::storage::DataFolder::setPath(*options.dataFolder);
  if (options.manifests) engine::device::AndroidEmulation::setAppsFolder(*options.manifests);
  if (options.activeSessionFile) VumAppPluginBridge::setSessionFile(*options.activeSessionFile);
  // With neither a command-line flag nor a packaged app configuration the option is still empty,
  // and the gate is then required.
  engine::device::ParentGate::setRequired(options.parentGate.value_or(true));
  PlatformConfig::setCurrent(config);

  // Parsed ahead of the display and asset checks, so a mistake in it ends the run with code 2
  // first. Stays empty for a window without --script.
  Script script;
  if (options.headless || options.script) {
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

  // Asked once everything given is known to be usable, and before anything is loaded or written.
  if (!options.headless && !options.screenshot && displayProblem) {
    if (auto problem = displayProblem()) {
      err << "vumplay: there is no display to open the window on (" << *problem
          << ").\nRun headless: build/app/vumplay --headless [--script FILE] (the bundled demo needs the local "
             "server: bash scripts/run starts it and runs the demo headless where there is no display), or in a "
             "virtual display: xvfb-run -a build/app/vumplay\n";
      return 1;
    }
  }
  try {
    AssetLibrary::verifyCatalog();
  } catch (const MissingAsset& e) {
    err << "vumplay: " << e.what() << "\n";
    return 3;
  }

  // Before anything asks for a text: the first look-up chooses the app's language from the device's.
  if (!options.headless && systemLocale) systemLocale();
  engine::World world;
  engine::World::setCurrent(&world);
  scenes::registerAll(world);
  ParentsChoices::applyAtStart(world);
  bool firstFrameSeen = false;
  // May be called after each frame: the flag lets one report through, and none without
  // --startup-time. The time counts from the top of runApp, so option parsing and the asset check
  // are part of it.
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
      // The hook is in place before the scene loads, so the first render phase is the one timed.
      world.loadScene(scenes::kStart);
      code = runner.run(script);
      world.removeFrameHook(hook);
    } else {
      world.loadScene(scenes::kStart);
      ScriptInWindow runScript;
      if (options.script)
        runScript = [&](RunnerDriver driver) {
          // Built inside the call because the driver comes from the window. The world, script and
          // output are captured by reference, and they outlive the windowed call.
          HeadlessRunner runner(world, out, std::move(driver));
          return runner.run(script);
        };
      code = windowed ? windowed(world, options, err, firstFramePresented, runScript) : 1;
    }
  } catch (const MissingAsset& e) {
    err << "vumplay: " << e.what() << "\n";
    code = 3;
  }
  // Reached after a MissingAsset too, so the world has quit whichever way the run ended; a world
  // that quit during the run is not asked again.
  if (!world.hasQuit()) world.quit();
  return code;
}

}  // namespace app
