#pragma once

#include <optional>
#include <string>

#include "app/App.h"
#include "app/HeadlessRunner.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/core/World.h"

namespace app {

// Runs a script in the window: the runner's frames are the window's, its pointer and keys go in
// as the window's own events, and "screenshot FILE" writes the frame on the screen. Closing the
// window ends the run. Only the windowed executable and its tests include this (it needs SDL).
inline int runScriptInWindow(engine::World& world, const engine::sdl::WindowOptions& options,
                             const ScriptInWindow& runScript) {
  engine::sdl::WindowSession session(world, options);
  if (session.openResult() != 0) return session.openResult();
  RunnerDriver driver;
  driver.wallClock = true;
  driver.frame = [&] {
    if (!session.frame() && !world.hasQuit()) world.quit();
  };
  driver.moveMouse = [&](engine::Vec2 at) { session.moveMouse(at); };
  driver.mouseButton = [&](bool down) { session.mouseButton(down); };
  driver.key = [&](engine::Key k, bool down) { session.key(k, down); };
  driver.text = [&](const std::string& t) { session.text(t); };
  driver.screenshot = [&](const std::filesystem::path& file) -> std::optional<std::string> {
    if (session.screenshot(file)) return std::nullopt;
    return "the frame could not be written to " + file.string();
  };
  const int code = runScript(std::move(driver));
  return session.result() != 0 ? session.result() : code;
}

}  // namespace app
