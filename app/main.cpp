#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Layout.h"
#include "app/WindowDriver.h"
#include "engine/backend/sdl/DisplayCheck.h"
#include "engine/backend/sdl/SystemServices.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/device/AndroidEmulation.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::runApp(
      args, std::cout, std::cerr,
      [](engine::World& world, const app::AppOptions& app, std::ostream&,
         const std::function<void()>& firstFramePresented, const app::ScriptInWindow& runScript) {
        engine::sdl::WindowOptions options;
        options.referenceResolution = app::layout::kReferenceResolution;
        options.clearColor = {1.0f, 0.92f, 0.70f, 1};
        options.screenshotFile = app.screenshot;
        options.screenshotAfter = app.screenshotAfter;
        options.onFramePresented = [&](int frames) {
          if (frames == 1) firstFramePresented();
        };
        // In the window a tap on an installed app of the maker really starts it; headless runs
        // and tests only record the launch.
        engine::device::AndroidEmulation::setLaunchMode(engine::device::OpenMode::System);
        // A missing font or packaged picture ends the window with 2; the app's code for a
        // missing asset is 3, as in the headless run.
        const int code =
            runScript ? app::runScriptInWindow(world, options, runScript) : engine::sdl::runWindowed(world, options);
        return code == 2 ? 3 : code;
      },
      engine::sdl::displayProblem, [] { engine::sdl::applyPreferredLocale(); });
}
