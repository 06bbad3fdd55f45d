#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/AppIdentity.h"
#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace engine::sdl {

struct WindowOptions {
  std::string title = AppIdentity::current().name;
  // The frame the engine sees (Camera::screenSize): layouts are made for it, and it is scaled
  // uniformly to the window with bars on the longer side.
  Vec2 referenceResolution{1280, 720};
  int windowWidth = 1280;
  int windowHeight = 720;
  // Frames per second when the world sets no target frame rate.
  int frameRate = 60;
  // Open the sound device (else the mixer's output is discarded).
  bool sound = true;
  // Open addresses through SDL (else the device layer keeps its own mode).
  bool openAddresses = true;
  Color clearColor{0, 0, 0, 1};
  // Write the frame as a PNG once this much game time has passed, then end the run.
  std::optional<std::filesystem::path> screenshotFile;
  double screenshotAfter = 0;
  // Called after each frame is presented, with the count of frames presented so far.
  std::function<void(int)> onFramePresented;
};

// Runs the world in a resizable window until the window is closed, the world quits or the
// screenshot is written. Each frame: SDL events become engine input (see InputBridge), the world
// steps by the real time since the previous frame (paced to the world's target frame rate, one
// step at most 0.25 s), its render phase draws the frame (see Renderer) and its audio phase
// queues the mixed block on the sound device (opened once the first frame is presented). A
// minimized window pauses the world; restoring it resumes. On start the device's locale is taken
// from SDL's preferred locales when SDL reports one. The run ends with World::quit().
//
// The video driver is the system's, else "offscreen", else "dummy". Returns 0 on a normal end;
// 1 when no window could be made or the screenshot could not be written; 2 when a font or
// packaged picture is missing (the message, on stderr and in the console log, names it).
int runWindowed(World& world, const WindowOptions& options = {});

}  // namespace engine::sdl
