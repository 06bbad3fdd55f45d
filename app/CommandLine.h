#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PlatformConfig.h"

namespace app {

// Every option of the app, the platform's and the window's included, read in one pass so a bad
// one stops the app before it has loaded or written anything. `--help` is made from the same
// definitions. Each option also takes the form --name=value.
//
// The data and manifests folders and the parent gate may also be set in the packaged "Config/app"
// file ("dataFolder", "manifestsFolder", "parentGate"); the command line wins.
struct AppOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool fast = false;
  bool startupTime = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> dataFolder;
  std::optional<std::filesystem::path> resources;
  std::optional<std::filesystem::path> manifests;
  std::optional<std::filesystem::path> activeSessionFile;
  // Whether a grown-up's question guards every way out of the app; none: the configuration's.
  std::optional<bool> parentGate;
  // The platform's configuration file instead of the packaged one, and the values over it.
  std::optional<std::filesystem::path> platformFile;
  Qerto::Framework::Managers::PlatformConfig::Overrides platform;
  // The window writes the frame as a PNG once this much game time has passed, then ends.
  std::optional<std::filesystem::path> screenshot;
  double screenshotAfter = 0;
};

// A bad option or value, with the message to show (without the program's name).
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments (without the program name); throws CommandLineError.
AppOptions parseCommandLine(const std::vector<std::string>& args);

// The options with their help texts, as --help prints them.
std::string usage();

}  // namespace app
