/*
 * Turns script text into checked steps and plays them against the world, reporting each step and
 * every captured line with its game time. parse() rejects malformed steps before anything runs, so
 * step() can index words and convert numbers without checking again. Each step acts through the
 * driver's callbacks: input is handed over first, then frames run so that the app can react to it.
 * Log lines and debug console lines both go through print() into lines_, which expect-log and the
 * final session count read. A step that cannot be carried out throws StepFailed, which run() turns
 * into a FAILED line and result 1.
 */
#include "app/HeadlessRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "app/ObjectDump.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "platform/VumDebug.h"

namespace app {

namespace {

// A count of zero or more is exact, a negative one is a minimum: -2 lets type take a path and any
// number of text words. step() reads w[0] and w[1] on the strength of this table, so lowering a
// count here needs a check there.
const std::map<std::string, int>& argumentCounts() {
  // The least number of words each command takes; -1 for "the rest of the line".
  static const std::map<std::string, int> counts{{"wait", 1},   {"frames", 1}, {"click", 1},       {"type", -2},
                                                 {"select", 2}, {"toggle", 2}, {"tap", 2},         {"drag", 3},
                                                 {"key", 1},    {"pause", 0},  {"resume", 0},      {"scene", 1},
                                                 {"quit", 0},   {"dump", -1},  {"expect-log", -1}, {"screenshot", 1}};
  return counts;
}

// Names are matched exactly, case included, and several may lead to one key, such as Up and
// UpArrow. parse() looks names up here first, so the at() in step() finds every name that a parsed
// script can hold.
const std::map<std::string, engine::Key>& keyNames() {
  using engine::Key;
  static const std::map<std::string, Key> keys{{"UpArrow", Key::UpArrow},
                                               {"Up", Key::UpArrow},
                                               {"DownArrow", Key::DownArrow},
                                               {"Down", Key::DownArrow},
                                               {"LeftArrow", Key::LeftArrow},
                                               {"Left", Key::LeftArrow},
                                               {"RightArrow", Key::RightArrow},
                                               {"Right", Key::RightArrow},
                                               {"Escape", Key::Escape},
                                               {"Return", Key::Return},
                                               {"Enter", Key::Return},
                                               {"Backspace", Key::Backspace},
                                               {"Delete", Key::Delete},
                                               {"Tab", Key::Tab},
                                               {"Space", Key::Space},
                                               {"Home", Key::Home},
                                               {"End", Key::End},
                                               {"Back", Key::Back},
                                               {"Shift", Key::Shift}};
  return keys;
}

// Words of a line; a word in double quotes may hold spaces (\" inside stays a quote).
std::vector<std::string> splitWords(const std::string& text, bool& unbalanced) {
  // A quote opens a quoted word only at the start of a word: the text a "b c" gives the two words
  // a and b c, while x"b c" splits at the space into x"b and c". An empty pair of quotes still
  // counts as a word.
  std::vector<std::string> words;
  unbalanced = false;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string w;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        // The escaped quote has to be tested before the plain one, and both characters are skipped
        // together; otherwise the quote after the backslash would close the word.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
          w += '"';
          i += 2;
        } else if (text[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          w += text[i++];
        }
      }
      if (!closed) unbalanced = true;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') w += text[i++];
    }
    words.push_back(w);
  }
  return words;
}

// The carriage return is in the set because getline leaves it at the end of lines from files with
// Windows line ends. Text of blanks alone becomes empty, which parse() skips.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool parseNumber(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    // stod stops at the first character it cannot use, so the whole text must have been consumed:
    // 12px uses 2 of 4 characters and is refused. It also reads inf and nan, which the finite
    // check turns away.
    return used == text.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

// The rest of a line after its first word (quoted or not), without quotes around it.
std::string afterFirstWord(const std::string& rest) {
  size_t end = 0;
  if (!rest.empty() && rest[0] == '"') {
    // Starts behind the opening quote and stops at the next quote without a backslash before it,
    // then steps over it. For "A B" hi the closing quote is at index 4, so the rest is taken from
    // index 5 and trimmed to hi.
    end = 1;
    while (end < rest.size() && !(rest[end] == '"' && rest[end - 1] != '\\')) ++end;
    ++end;
  } else {
    end = rest.find_first_of(" \t");
  }
  // Also covers a line with a single word, where find_first_of gives npos, which is larger than
  // any size.
  std::string text = end >= rest.size() ? "" : trim(rest.substr(end));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// "Shift+Tab" is Tab with Shift held.
constexpr std::string_view kShift = "Shift+";
// Gives the name back unchanged when it lacks the prefix; step() compares the two to learn whether
// Shift is to be held.
std::string withoutShift(const std::string& name) {
  return name.starts_with(kShift) ? name.substr(kShift.size()) : name;
}

// Ends the current step from any depth of helper calls. run() catches this type alone, so any
// other exception leaves run().
struct StepFailed {
  std::string reason;
};

// Being noreturn, it lets callers such as findActive() end on a failure without a return value.
[[noreturn]] void fail(const std::string& reason) { throw StepFailed{reason}; }

}  // namespace

// Stops at the first bad line, and steps read before it stay in the script, so a caller should not
// run the script when an error comes back. Lines are counted before blank and # lines are skipped,
// which keeps the reported numbers equal to those in the text.
std::optional<ScriptError> HeadlessRunner::parse(const std::string& text, Script& script) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t space = line.find_first_of(" \t");
    ScriptStep s;
    s.line = number;
    s.command = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
    auto known = argumentCounts().find(s.command);
    const std::string where = "script line " + std::to_string(number) + ": ";
    if (known == argumentCounts().end()) return ScriptError{where + "unknown script command '" + s.command + "'"};
    bool unbalanced = false;
    s.words = splitWords(rest, unbalanced);
    if (unbalanced) return ScriptError{where + "a quoted word is not closed"};
    s.rest = rest;
    // Both quotes can belong to different words, as in "a" "b", so the word count has to be
    // checked as well. Only a single quoted word loses its quotes here, which lets expect-log "two
    // words" search for the bare text.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"' && s.words.size() == 1) s.rest = s.words[0];
    const int need = known->second;
    const size_t least = static_cast<size_t>(need < 0 ? -need : need);
    // The count comes before the checks below because they index words directly. For toggle, 2
    // means exactly two words; for type, -2 becomes a least of 2 with no upper limit.
    if (s.words.size() < least || (need >= 0 && s.words.size() > least))
      return ScriptError{where + "'" + s.command + "' takes " + (need < 0 ? "at least " : "") + std::to_string(least) +
                         " argument" + (least == 1 ? "" : "s") + ", not " + std::to_string(s.words.size())};
    // Only a place for parseNumber to write to: the value is dropped, and step() converts the word
    // again once it is known to be a number.
    double v = 0;
    if ((s.command == "wait" || s.command == "frames" || s.command == "scene") && !parseNumber(s.words[0], v))
      return ScriptError{where + "'" + s.command + "' needs a number, not '" + s.words[0] + "'"};
    if ((s.command == "tap" && (!parseNumber(s.words[0], v) || !parseNumber(s.words[1], v))) ||
        (s.command == "drag" && (!parseNumber(s.words[1], v) || !parseNumber(s.words[2], v))) ||
        (s.command == "select" && !parseNumber(s.words[1], v)))
      return ScriptError{where + "'" + s.command + "' needs numbers where it has '" + rest + "'"};
    if (s.command == "toggle" && s.words[1] != "on" && s.words[1] != "off")
      return ScriptError{where + "'toggle' takes on or off, not '" + s.words[1] + "'"};
    if (s.command == "key" && !keyNames().count(withoutShift(s.words[0])))
      return ScriptError{where + "unknown key '" + s.words[0] + "'"};
    script.steps.push_back(std::move(s));
  }
  return std::nullopt;
}

// The other constructor runs first and registers the log sink and the frame hook; the callbacks
// are filled in afterwards. The screenshot callback stays empty, which makes that step fail here,
// and wallClock stays false, so waits are counted in frames. Points given to tap and drag refer to
// the 1280 by 720 screen set here.
HeadlessRunner::HeadlessRunner(engine::World& world, std::ostream& out, bool paced)
    : HeadlessRunner(world, out, RunnerDriver{}) {
  paced_ = paced;
  engine::Camera::setScreenSize({1280, 720});
  driver_.frame = [this] { frame(); };
  driver_.moveMouse = [](engine::Vec2 at) { engine::Input::queueMouseMove(at); };
  driver_.mouseButton = [](bool down) { engine::Input::queueMouseButton(0, down); };
  driver_.key = [](engine::Key k, bool down) { engine::Input::queueKey(k, down); };
  driver_.text = [](const std::string& t) { engine::Input::queueText(t); };
}

HeadlessRunner::HeadlessRunner(engine::World& world, std::ostream& out, RunnerDriver driver)
    : world_(world), out_(out), paced_(false), driver_(std::move(driver)) {
  // The sink and the hook both capture this, so the runner must stay at one address, and the
  // destructor has to take both away again.
  logSink_ = engine::Log::addSink(
      [this](engine::LogLevel level, std::string_view text) { print(engine::logLevelName(level), std::string(text)); });
  renderHook_ = world_.addFrameHook(engine::FramePhase::Render, [this] { echoDebugConsole(); });
  // The two starting points are taken together because frame() lays game time onto the wall clock
  // by the distance from them.
  wallStart_ = std::chrono::steady_clock::now();
  gameStart_ = world_.time().time();
}

// Needs the world to be alive still, since the render hook is removed from it. Without these two
// calls the log and the world would keep callbacks into a destroyed runner.
HeadlessRunner::~HeadlessRunner() {
  engine::Log::removeSink(logSink_);
  world_.removeFrameHook(renderHook_);
}

void HeadlessRunner::print(const std::string& kind, const std::string& text) {
  char stamp[32];
  // Pads the time to nine characters and the kind to seven so that the texts line up: 12.5 seconds
  // is printed as [   12.500]. snprintf cuts anything that would not fit the buffer.
  std::snprintf(stamp, sizeof stamp, "[%9.3f] %-7s ", world_.time().time(), kind.c_str());
  // Each line as it happens: the run's log stays whole when the run is killed.
  out_ << stamp << text << std::endl;
  // The runner's own lines are not what the app wrote: expect-log must not find them.
  if (kind != "script" && kind != "FAILED") lines_.push_back(text);
}

// Runs in each frame's render phase and looks through all the console's lines again. The serial
// numbers in echoed_ make sure a line is printed once, even though it stays among the children; a
// later change to its text is not printed.
void HeadlessRunner::echoDebugConsole() {
  auto* console = world_.findObjectOfType<Qerto::Framework::Managers::VumDebug>(true);
  if (!console || !console->content) return;
  for (auto& line : console->content->object().children()) {
    // The serial is noted before the text is looked for, so a child without a Text is passed over
    // from then on.
    if (!echoed_.insert(line->serial()).second) continue;
    if (auto* t = line->getComponentInChildren<engine::canvas::Text>(true)) print("console", t->plainText());
  }
}

void HeadlessRunner::frame() {
  if (paced_) {
    // The time at which the coming frame ends, counted from the start of the run: the first frame
    // is due after 1/60 s, the sixtieth after one second. Since the due time does not depend on
    // the previous frame, small delays do not add up; a late run finds its due time past and goes
    // on without sleeping.
    const double ahead = world_.time().time() + kFrameSeconds - gameStart_;
    const auto due = wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(ahead));
    std::this_thread::sleep_until(due);
  }
  world_.step(kFrameSeconds);
}

// Goes through the driver so that frames are the window's own when it drives. Stops early once the
// world has quit, and a count of zero or less runs nothing.
void HeadlessRunner::frames(int n) {
  for (int i = 0; i < n && !world_.hasQuit(); ++i) driver_.frame();
}

// The second lookup serves only the message, telling an object that is there but inactive from a
// path that leads nowhere.
engine::SceneObject& HeadlessRunner::findActive(const std::string& path) const {
  if (auto* o = world_.find(path)) return *o;
  if (world_.findIncludingInactive(path)) fail("'" + path + "' is not active");
  fail("no object at '" + path + "'");
}

// Canvas elements are located by their rectangle, everything else by projecting its position
// through a camera. An empty rectangle fails the step, as a click at its centre would hit nothing
// that belongs to the element.
engine::Vec2 HeadlessRunner::screenPointOf(const engine::SceneObject& o) const {
  if (o.getComponent<engine::canvas::RectTransform>()) {
    auto space = engine::canvas::elementSpace(o);
    if (!space) fail("'" + o.path() + "' is a canvas element outside any canvas");
    auto r = space->screenRect();
    if (r.isEmpty()) fail("'" + o.path() + "' has no area on the screen (hidden or scaled to nothing)");
    return r.center();
  }
  const engine::Camera* cam = nullptr;
  // A widget is looked up through the event camera when there is one; the main camera is the
  // fallback for it and the choice for other objects.
  if (o.getComponent<engine::Widget>())
    if (auto* ec = world_.findObjectOfType<engine::WidgetEventCamera>()) cam = ec->camera();
  if (!cam) cam = engine::Camera::main(world_);
  if (!cam) fail("no camera shows '" + o.path() + "'");
  engine::Vec3 p = cam->worldToScreenPoint(o.transform().position());
  return {p.x, p.y};
}

// Gives the pointer's move a frame of its own, so the app sees it arrive before a button changes.
void HeadlessRunner::pointerTo(engine::Vec2 at) {
  driver_.moveMouse(at);
  frames(1);
}

void HeadlessRunner::press(engine::Vec2 at) {
  driver_.moveMouse(at);
  driver_.mouseButton(true);
  frames(1);
}

void HeadlessRunner::release(engine::Vec2 at) {
  driver_.moveMouse(at);
  driver_.mouseButton(false);
  frames(1);
}

// Takes three frames: arrive, press, release. Press and release fall into different frames, so the
// app can see the button held in between.
void HeadlessRunner::clickAt(engine::Vec2 at) {
  pointerTo(at);
  press(at);
  release(at);
}

// Relies on a step that has passed parse(). Steps which need an effect look at the control again
// after acting, so a click taken by something in front shows up as a failure instead of passing
// unnoticed.
void HeadlessRunner::step(const ScriptStep& s, bool& quit) {
  const auto& c = s.command;
  const auto& w = s.words;
  if (c == "wait" && driver_.wallClock) {
    // The small allowance keeps rounding in the summed game time from costing one more frame. The
    // loop watches hasQuit() itself because it does not go through frames().
    const double until = world_.time().time() + std::stod(w[0]) - 1e-6;
    while (world_.time().time() < until && !world_.hasQuit()) driver_.frame();
  } else if (c == "wait") {
    // Rounds up so that the wait is never shorter than asked: 0.01 s is 0.6 of a frame and runs
    // one. The allowance is taken off first, as 0.5 s must give 30 frames even if the division
    // lands a hair above 30.
    frames(static_cast<int>(std::ceil(std::stod(w[0]) / kFrameSeconds - 1e-6)));
  } else if (c == "frames") {
    frames(static_cast<int>(std::stod(w[0])));
  } else if (c == "click") {
    clickAt(screenPointOf(findActive(w[0])));
  } else if (c == "type") {
    auto& o = findActive(w[0]);
    auto* field = o.getComponent<engine::canvas::InputField>();
    if (!field) fail("'" + w[0] + "' is not an input field");
    clickAt(screenPointOf(o));
    // Checked before the text is sent, since typed text carries no target and would otherwise go
    // to whatever has the focus.
    if (!field->isFocused()) fail("'" + w[0] + "' did not take the focus (not interactable, or covered)");
    // Taken from the raw rest of the line, not from the words, so several spaces inside the text
    // survive.
    std::string text = afterFirstWord(s.rest);
    driver_.text(text);
    frames(1);
  } else if (c == "select") {
    auto& o = findActive(w[0]);
    auto* dd = o.getComponent<engine::canvas::Dropdown>();
    if (!dd) fail("'" + w[0] + "' is not a dropdown");
    const int index = static_cast<int>(std::stod(w[1]));
    if (index < 0 || index >= static_cast<int>(dd->options().size()))
      fail("'" + w[0] + "' has no choice " + w[1] + " (it has " + std::to_string(dd->options().size()) + ")");
    // An open list is left as it is, and the openness is asked for again after the click because
    // the choice's rectangle is needed next.
    if (!dd->isExpanded()) clickAt(screenPointOf(o));
    if (!dd->isExpanded()) fail("'" + w[0] + "' did not open (not interactable, or covered)");
    auto r = dd->choiceRect(index);
    if (!r) fail("'" + w[0] + "' shows no choice " + w[1]);
    clickAt(r->center());
    if (dd->value() != index) fail("'" + w[0] + "' did not take choice " + w[1]);
  } else if (c == "toggle") {
    auto& o = findActive(w[0]);
    auto* t = o.getComponent<engine::canvas::Toggle>();
    if (!t) fail("'" + w[0] + "' is not a toggle");
    const bool want = w[1] == "on";
    // A toggle already in the wanted state is not touched, so the step can be repeated without
    // flipping it back.
    if (t->isOn() != want) clickAt(screenPointOf(o));
    if (t->isOn() != want) fail("'" + w[0] + "' stayed " + (want ? "off" : "on") + " (not interactable, or covered)");
  } else if (c == "tap") {
    clickAt({static_cast<float>(std::stod(w[0])), static_cast<float>(std::stod(w[1]))});
  } else if (c == "drag") {
    auto& o = findActive(w[0]);
    engine::Vec2 from = screenPointOf(o);
    engine::Vec2 to{static_cast<float>(std::stod(w[1])), static_cast<float>(std::stod(w[2]))};
    pointerTo(from);
    press(from);
    constexpr int kSteps = 8;
    // Spreads the way over eight frames, so the app sees a movement and not one jump: from x 100
    // to x 180 the pointer advances 10 pixels a frame. With arriving, pressing and releasing, a
    // drag takes 11 frames.
    for (int i = 1; i <= kSteps; ++i) pointerTo(from + (to - from) * (static_cast<float>(i) / kSteps));
    release(to);
  } else if (c == "key") {
    const bool shift = w[0] != withoutShift(w[0]);
    engine::Key k = keyNames().at(withoutShift(w[0]));
    // Shift goes down before the key and up after it, so it is held for the whole press. The frame
    // between keeps press and release from falling into the same one.
    if (shift) driver_.key(engine::Key::Shift, true);
    driver_.key(k, true);
    frames(1);
    driver_.key(k, false);
    if (shift) driver_.key(engine::Key::Shift, false);
    frames(1);
  } else if (c == "pause" || c == "resume") {
    world_.pause(c == "pause");
    frames(1);
  } else if (c == "scene") {
    world_.loadScene(static_cast<int>(std::stod(w[0])));
    frames(1);
  } else if (c == "expect-log") {
    // Looks at everything gathered since the runner was made, and does not wait: a line that is
    // still to come needs a wait step before this one.
    bool seen = false;
    for (auto& l : lines_)
      if (l.find(s.rest) != std::string::npos) seen = true;
    if (!seen) fail("'" + s.rest + "' has not appeared in the log");
  } else if (c == "dump") {
    for (const auto& path : w) {
      auto* o = world_.findIncludingInactive(path);
      if (!o) fail("no object at '" + path + "'");
      // Written straight to the output, without time and without entering lines_, so expect-log
      // cannot match a dump.
      for (auto& l : dumpObject(*o)) out_ << "  " << l << '\n';
    }
  } else if (c == "screenshot") {
    if (!driver_.screenshot) fail("a headless run draws no frames; run the script in the window (without --headless)");
    // A returned text is the reason for the failure; an empty optional means the picture was
    // written.
    if (auto problem = driver_.screenshot(w[0])) fail(*problem);
  } else if (c == "quit") {
    quit = true;
  }
}

// Called outside the try block in run(), so it must not use findActive(), whose failure would
// escape from there. A missing object is left for the step itself to report.
std::string HeadlessRunner::echoOf(const ScriptStep& s) const {
  // What is typed into a password field is not printed.
  if (s.command != "type") return s.rest;
  auto* o = world_.findIncludingInactive(s.words[0]);
  auto* field = o ? o->getComponent<engine::canvas::InputField>() : nullptr;
  if (!field || (field->contentType != engine::canvas::InputContentType::Password &&
                 field->contentType != engine::canvas::InputContentType::Pin))
    return s.rest;
  // Keeps the path readable and hides the text alone: six plain letters become six stars.
  return s.words[0] + " " + std::string(afterFirstWord(s.rest).size(), '*');
}

// Adds up the number behind the marker in each line that has it, so reports of 3 and 2 give 5.
// atoi stops at the first character that is no digit and gives 0 when no number follows.
int HeadlessRunner::sessionsDelivered() const {
  static const std::string kConfirmed = "Sessions report confirmed: ";
  int delivered = 0;
  for (const auto& line : lines_)
    if (auto at = line.find(kConfirmed); at != std::string::npos)
      delivered += std::atoi(line.c_str() + at + kConfirmed.size());
  return delivered;
}

// Stops at the first failed step, at a quit step or once the world has quit. A world that quits
// during a step leaves the result at 0, even with steps remaining.
int HeadlessRunner::run(const Script& script, bool quitAtEnd) {
  int result = 0;
  size_t passed = 0;
  for (const auto& s : script.steps) {
    if (world_.hasQuit()) break;
    print("script", "line " + std::to_string(s.line) + ": " + s.command + (s.rest.empty() ? "" : " " + echoOf(s)));
    bool quit = false;
    try {
      step(s, quit);
    } catch (const StepFailed& f) {
      print("FAILED", "line " + std::to_string(s.line) + ": " + s.command + ": " + f.reason);
      result = 1;
      break;
    }
    // Reached only by steps that did not fail, the quit step included: if the third of five fails,
    // the summary says 2 of 5.
    ++passed;
    if (quit) break;
  }
  if (quitAtEnd && !world_.hasQuit()) world_.quit();
  // One line to read first after a long run; the count comes from the platform's debug lines.
  print("script", std::string(result == 0 ? "done" : "stopped at a failed step") + ": " + std::to_string(passed) +
                      " of " + std::to_string(script.steps.size()) + " steps passed, " +
                      std::to_string(sessionsDelivered()) + " sessions delivered to the platform");
  return result;
}

}  // namespace app
