#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// The app's own settings besides the platform's: where it keeps its data, where its packaged
// resources are, where the installed apps' manifests are, how it runs.
//
//   --headless              run on the simulated clock without window or sound, with a script
//   --script FILE           the headless runner's script (default: the bundled demo script)
//   --fast                  headless without pacing to the wall clock
//   --data DIR              the persistent data folder
//   --resources DIR         another copy of the packaged resources
//   --manifests DIR         the installed-app manifests (the emulated device's other apps)
//   --active-session FILE   the file the device keeps the active session in
//   --startup-time          print how long the start took, up to the first frame presented
//   --help                  the options, then exit
//
// The data and manifests folders may also be set in the packaged "Config/app" file
// ("dataFolder", "manifestsFolder"); the command line wins.
struct AppOptions {
  bool help = false;
  bool headless = false;
  bool fast = false;
  bool startupTime = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> dataFolder;
  std::optional<std::filesystem::path> resources;
  std::optional<std::filesystem::path> manifests;
  std::optional<std::filesystem::path> activeSessionFile;

  // Takes the options above out of args; throws std::invalid_argument for one without its value.
  static AppOptions take(std::vector<std::string>& args);
};

std::string usage();

// Runs the windowed app on the world with the arguments left over; returns the exit code. Calls
// firstFramePresented once the first frame is on the screen.
using WindowedRun = std::function<int(engine::World&, std::vector<std::string>& args, std::ostream& err,
                                      const std::function<void()>& firstFramePresented)>;

// The whole app: options, configuration, assets, scenes, then the headless runner or the window.
// Exit codes: 0 done, 1 a script step failed or the window could not run, 2 bad options,
// configuration or script, 3 a missing asset.
int runApp(std::vector<std::string> args, std::ostream& out, std::ostream& err, const WindowedRun& windowed);

}  // namespace app
