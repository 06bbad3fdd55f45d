#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/AppIdentity.h"
#include "engine/core/Input.h"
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

// The window of runWindowed driven from outside one frame at a time, as a script does: input
// goes in as SDL events at screen points of the frame, so it takes the window's own input path
// (letterbox, InputBridge) as a person's would.
class WindowSession {
 public:
  WindowSession(World& world, const WindowOptions& options);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // 0 when the window is up; else the exit code of runWindowed.
  int openResult() const;
  // One frame: the events, the world's step, the drawing. False once the run is over (the
  // window closed, the world quit, a screenshot of the options written or a missing asset).
  bool frame();
  // The exit code of runWindowed for the run so far.
  int result() const;

  void moveMouse(Vec2 screen);
  void mouseButton(bool down);
  void key(Key key, bool down);
  void text(const std::string& utf8);
  // The last frame drawn, as a PNG; false (and an error line) when it cannot be written.
  bool screenshot(const std::filesystem::path& file);
  // What the window shows of the last frame, bars included, at the window's output size.
  bool windowScreenshot(const std::filesystem::path& file);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine::sdl
