#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace app {

// One line of a runner script: the command and its words (a word in double quotes may hold
// spaces).
struct ScriptStep {
  int line = 0;
  std::string command;
  std::vector<std::string> words;
  std::string rest;  // everything after the command, unquoted when it is one quoted word
};

struct Script {
  std::vector<ScriptStep> steps;
};

// A script that cannot be run: an unknown command or a malformed step, with its line.
struct ScriptError {
  std::string message;
};

// Runs the app on the simulated clock (1/60 s a frame) without window or sound device, driven
// by a script, and prints the console log and the on-screen debug console's lines with their
// game time. Paced by default: a frame does not start before its game time has come on the wall
// clock, so server replies arrive when a person would see them; unpaced with --fast.
//
// Commands (PATH is an object's path of names from a scene root, "Platform/Canvas/LoginPanel"):
//   wait SECONDS        run frames for that much game time
//   frames N            run N frames
//   click PATH          press and release the pointer over the object, as a person would: a
//                       canvas element at its rectangle's centre, a toolkit widget or scene
//                       object where the camera shows it; what covers it or blocks it wins
//   type PATH TEXT      click the input field, then type the text
//   select PATH INDEX   open the dropdown and click its choice INDEX
//   toggle PATH on|off  click the toggle when it is not in that state yet
//   tap X Y             press and release at a screen point (pixels, origin bottom-left)
//   drag PATH X Y       press on the object, move to the screen point in steps, release
//   key NAME            press and release a key (Escape, Back, Return, Tab, UpArrow, ...);
//                       "Shift+NAME" holds Shift meanwhile
//   pause / resume      the app's pause and resume
//   scene INDEX         load a scene
//   expect-log TEXT     fail unless the text has appeared in the log or the debug console
//   dump PATH...        print each object's state, one name=value a line (inactive ones too)
//   screenshot FILE     write the frame shown as a PNG (in the window only)
//   quit                end the run
// Where the runner's frames and input go. Headless (the default) the world steps on the
// simulated clock and input is queued on engine::Input; the window fills these in so that a
// frame is one of its own and input arrives as its own events.
struct RunnerDriver {
  std::function<void()> frame;
  std::function<void(engine::Vec2)> moveMouse;
  std::function<void(bool)> mouseButton;
  std::function<void(engine::Key, bool)> key;
  std::function<void(const std::string&)> text;
  // Writes the frame shown as a PNG; an error text when it cannot. Empty: no frames are drawn.
  std::function<std::optional<std::string>(const std::filesystem::path&)> screenshot;
  // Frames that follow the wall clock, each as long as it took: a wait counts game time, not
  // frames.
  bool wallClock = false;
};

class HeadlessRunner {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  HeadlessRunner(engine::World& world, std::ostream& out, bool paced);
  // Driven through the driver's frames and input instead (the window's), on its clock: a wait
  // runs frames until that much game time has passed.
  HeadlessRunner(engine::World& world, std::ostream& out, RunnerDriver driver);
  ~HeadlessRunner();
  HeadlessRunner(const HeadlessRunner&) = delete;
  HeadlessRunner& operator=(const HeadlessRunner&) = delete;

  // Reads a script; an unknown command or a malformed step gives the error instead.
  static std::optional<ScriptError> parse(const std::string& text, Script& script);

  // Runs the steps in order; 0 when every step passed (or the script quit), 1 when one failed.
  // The world has quit afterwards, unless asked to stay (for a caller that goes on with it, as
  // the screenshot tests that draw the state a script left).
  int run(const Script& script, bool quitAtEnd = true);

  // What has appeared so far (console log and debug console lines).
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  struct Failure {
    std::string reason;
  };
  void frame();
  void frames(int n);
  void print(const std::string& kind, const std::string& text);
  void echoDebugConsole();
  // The sessions the platform confirmed as delivered, summed over its reports so far.
  int sessionsDelivered() const;
  engine::SceneObject& findActive(const std::string& path) const;
  engine::Vec2 screenPointOf(const engine::SceneObject& object) const;
  void pointerTo(engine::Vec2 at);
  void press(engine::Vec2 at);
  void release(engine::Vec2 at);
  void clickAt(engine::Vec2 at);
  void step(const ScriptStep& s, bool& quit);
  // The step as printed: a password typed is shown as one star a character.
  std::string echoOf(const ScriptStep& s) const;

  engine::World& world_;
  std::ostream& out_;
  bool paced_;
  RunnerDriver driver_;
  std::chrono::steady_clock::time_point wallStart_;
  double gameStart_ = 0;
  int logSink_ = 0;
  int renderHook_ = 0;
  std::set<uint64_t> echoed_;
  std::vector<std::string> lines_;
};

}  // namespace app
