// The native side of the web page's screenshot comparison (web_test.py): for each "# screenshot
// NAME" line of a script, runs the script up to that line in a fresh app on the simulated clock,
// paced as the page is, and writes the frame the window draws then as NAME.png.
//
//   web_scene_shots SCRIPT OUTPUT_FOLDER [platform options...]
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AssetLibrary.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/Layout.h"
#include "app/Scenes.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"

namespace fs = std::filesystem;

namespace {

// The script's text before each screenshot line, with the shot's name.
std::vector<std::pair<std::string, std::string>> shotsOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> shots;
  std::istringstream in(text);
  std::string line, before;
  const std::string marker = "# screenshot ";
  while (std::getline(in, line)) {
    if (line.rfind(marker, 0) == 0) shots.emplace_back(line.substr(marker.size()), before);
    before += line + "\n";
  }
  return shots;
}

int shoot(const std::string& script, const fs::path& file, const std::vector<std::string>& platformArgs,
          const fs::path& scratch) {
  engine::StaticState::resetAll();
  fs::remove_all(scratch);
  engine::storage::Resources::setRoot(VUM_APP_RESOURCES);
  engine::storage::DataFolder::setPath(scratch / "data");
  VumAppPluginBridge::setSessionFile(scratch / "active-session");
  const auto command = app::parseCommandLine(platformArgs);
  auto config = Qerto::Framework::Managers::PlatformConfig::load(command.platformFile, command.platform);
  Qerto::Framework::Managers::PlatformConfig::setCurrent(config);
  app::AssetLibrary::verifyCatalog();
  app::Script steps;
  if (auto e = app::HeadlessRunner::parse(script, steps)) {
    std::cerr << "web_scene_shots: " << e->message << "\n";
    return 2;
  }
  engine::World world;
  engine::World::setCurrent(&world);
  app::scenes::registerAll(world);
  world.loadScene(app::scenes::kStart);
  std::ostringstream log;
  app::HeadlessRunner runner(world, log, true);
  if (runner.run(steps, false) != 0) {
    std::cerr << log.str() << "web_scene_shots: the script failed before " << file << "\n";
    return 1;
  }
  engine::sdl::WindowOptions options;
  options.referenceResolution = app::layout::kReferenceResolution;
  options.clearColor = {1.0f, 0.92f, 0.70f, 1};
  options.sound = false;
  options.openAddresses = false;
  options.screenshotFile = file;
  const int code = engine::sdl::runWindowed(world, options);
  engine::World::setCurrent(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: web_scene_shots SCRIPT OUTPUT_FOLDER [platform options...]\n";
    return 2;
  }
  auto text = engine::storage::readFile(argv[1]);
  if (!text) {
    std::cerr << "web_scene_shots: cannot read " << argv[1] << "\n";
    return 2;
  }
  const fs::path out = argv[2];
  fs::create_directories(out);
  const std::vector<std::string> platformArgs(argv + 3, argv + argc);
  for (const auto& [name, script] : shotsOf(*text)) {
    const int code = shoot(script, out / (name + ".png"), platformArgs, out / ".app");
    if (code != 0) return code;
    std::cout << "web_scene_shots: " << (out / (name + ".png")).string() << "\n";
  }
  fs::remove_all(out / ".app");
  return 0;
}
