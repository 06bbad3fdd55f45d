#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace engine {
class World;
}

namespace app {

struct RunnerDriver;
// Runs the --script of a windowed run through the window's driver; returns the runner's code.
using ScriptInWindow = std::function<int(RunnerDriver)>;

// Runs the windowed app on the world; returns the exit code. Calls firstFramePresented once the
// first frame is on the screen. With a script, runScript is set: the window then runs it (see
// WindowDriver.h) instead of waiting for a person.
using WindowedRun =
    std::function<int(engine::World&, const AppOptions& options, std::ostream& err,
                      const std::function<void()>& firstFramePresented, const ScriptInWindow& runScript)>;

// Why no window can open here (no display), or nothing when one can.
using DisplayCheck = std::function<std::optional<std::string>()>;

// Gives the device the system's language as the window's backend reads it, which may differ from
// what the environment says.
using SystemLocale = std::function<void()>;

// The whole app: options, configuration, assets, scenes, then the headless runner or the window.
// Without a display the window is not tried (unless for a screenshot, drawn off the screen): the
// app says so at once and how to run headless. Exit codes: 0 done, 1 a script step failed or the
// window could not run, 2 bad options, configuration or script, 3 a missing asset. A window run
// takes the system's language before the start scene picks the app's from it.
int runApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const WindowedRun& windowed,
           const DisplayCheck& displayProblem = nullptr, const SystemLocale& systemLocale = nullptr);

}  // namespace app
