/*
 * Turns events queued between frames into one input state per frame. The queue functions only
 * append; beginFrame clears the one-frame values and replays the queue in order, and the getters
 * read what it left. Everything lives in one static InputState, the queue included, so a reset
 * also discards events not yet applied. There is no locking, so queueing and reading must not run
 * on different threads at once.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <array>

#include "engine/core/StaticState.h"

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Shift) + 1;
constexpr int kButtons = 3;

// One event of any kind, where only the fields its kind uses carry meaning. A mouse move keeps its
// point in touch.position.
struct QueuedInput {
  enum class Kind { Key, Move, Button, Scroll, Touch, Text };
  explicit QueuedInput(Kind k) : kind(k) {}
  Kind kind;
  Key key = Key::UpArrow;
  bool down = false;
  int button = 0;
  float delta = 0;
  Touch touch;
  std::string text;
};

// The held arrays, the mouse position and unfinished touches last from frame to frame; the down
// and up arrays, scroll, text and keystrokes describe a single frame.
struct InputState {
  std::array<bool, kKeys> held{}, down{}, up{};
  std::array<bool, kButtons> buttonHeld{}, buttonDown{}, buttonUp{};
  Vec2 mouse;
  float scroll = 0;
  std::vector<Touch> touches;
  std::string text;
  std::vector<Keystroke> keystrokes;
  std::vector<QueuedInput> queue;
};

// The reset is registered on first use, once, by the initialiser of the inner static.
InputState& inputState() {
  static InputState s;
  static bool registered = [] {
    StaticState::registerReset([] { inputState() = InputState{}; });
    return true;
  }();
  (void)registered;
  return s;
}

bool validButton(int b) { return b >= 0 && b < kButtons; }

}  // namespace

bool Input::getKey(Key key) { return inputState().held[static_cast<size_t>(key)]; }
bool Input::getKeyDown(Key key) { return inputState().down[static_cast<size_t>(key)]; }
bool Input::getKeyUp(Key key) { return inputState().up[static_cast<size_t>(key)]; }
Vec2 Input::mousePosition() { return inputState().mouse; }
bool Input::getMouseButton(int b) { return validButton(b) && inputState().buttonHeld[b]; }
bool Input::getMouseButtonDown(int b) { return validButton(b) && inputState().buttonDown[b]; }
bool Input::getMouseButtonUp(int b) { return validButton(b) && inputState().buttonUp[b]; }
float Input::mouseScrollDelta() { return inputState().scroll; }
const std::vector<Touch>& Input::touches() { return inputState().touches; }
int Input::touchCount() { return static_cast<int>(inputState().touches.size()); }
const std::string& Input::inputString() { return inputState().text; }
const std::vector<Keystroke>& Input::keystrokes() { return inputState().keystrokes; }

void Input::queueKey(Key key, bool down) {
  QueuedInput e(QueuedInput::Kind::Key);
  e.key = key;
  e.down = down;
  inputState().queue.push_back(std::move(e));
}
void Input::queueMouseMove(Vec2 p) {
  QueuedInput e(QueuedInput::Kind::Move);
  e.touch.position = p;
  inputState().queue.push_back(std::move(e));
}
void Input::queueMouseButton(int button, bool down) {
  // beginFrame indexes the button arrays with this number unchecked, so a bad one has to be
  // stopped here.
  if (!validButton(button)) return;
  QueuedInput e(QueuedInput::Kind::Button);
  e.button = button;
  e.down = down;
  inputState().queue.push_back(std::move(e));
}
void Input::queueScroll(float delta) {
  QueuedInput e(QueuedInput::Kind::Scroll);
  e.delta = delta;
  inputState().queue.push_back(std::move(e));
}
void Input::queueTouch(int fingerId, Vec2 position, TouchPhase phase) {
  QueuedInput e(QueuedInput::Kind::Touch);
  e.touch = Touch{fingerId, position, phase};
  inputState().queue.push_back(std::move(e));
}
void Input::queueText(const std::string& utf8) {
  QueuedInput e(QueuedInput::Kind::Text);
  e.text = utf8;
  inputState().queue.push_back(std::move(e));
}

void Input::beginFrame() {
  InputState& s = inputState();
  s.down.fill(false);
  s.up.fill(false);
  s.buttonDown.fill(false);
  s.buttonUp.fill(false);
  s.scroll = 0;
  s.text.clear();
  s.keystrokes.clear();
  // A finished touch stays readable for the whole frame in which it ended and is removed only at
  // the start of the next.
  std::erase_if(s.touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  // A finger without a new event counts as resting; the replay below overwrites this for those
  // that have one.
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;

  auto queue = std::move(s.queue);
  // A moved-from vector has no guaranteed content, so the clear makes sure that no event is
  // applied twice.
  s.queue.clear();
  for (auto& e : queue) {
    switch (e.kind) {
      case QueuedInput::Kind::Key: {
        size_t i = static_cast<size_t>(e.key);
        // Presses and releases are found by comparing with the held state, so a repeated press
        // does not set down again. A press and release queued for the same frame leave down and up
        // both true and held false, so a quick tap is still seen.
        if (e.down && !s.held[i]) {
          s.down[i] = true;
          s.keystrokes.push_back({"", e.key});
        }
        if (!e.down && s.held[i]) s.up[i] = true;
        s.held[i] = e.down;
        break;
      }
      case QueuedInput::Kind::Move:
        s.mouse = e.touch.position;
        break;
      case QueuedInput::Kind::Button:
        if (e.down && !s.buttonHeld[e.button]) s.buttonDown[e.button] = true;
        if (!e.down && s.buttonHeld[e.button]) s.buttonUp[e.button] = true;
        s.buttonHeld[e.button] = e.down;
        break;
      case QueuedInput::Kind::Scroll:
        // Scrolls within a frame add up: 1, 1 and -0.5 read as 1.5.
        s.scroll += e.delta;
        break;
      case QueuedInput::Kind::Touch: {
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& x) { return x.fingerId == e.touch.fingerId; });
        if (it == s.touches.end()) {
          Touch added = e.touch;
          // An unknown finger starts as began even when first reported as moved. One first seen as
          // ended keeps that phase and goes in the next frame.
          if (added.phase != TouchPhase::Ended && added.phase != TouchPhase::Canceled) added.phase = TouchPhase::Began;
          s.touches.push_back(added);
        } else {
          it->position = e.touch.position;
          // A touch that began in this frame keeps reading as began until the next frame.
          if (!(it->phase == TouchPhase::Began && e.touch.phase == TouchPhase::Moved)) it->phase = e.touch.phase;
        }
        break;
      }
      case QueuedInput::Kind::Text:
        s.text += e.text;
        // Typed text and key presses share this list, which keeps their order, such as a letter,
        // Backspace, another letter. Key presses carry an empty text, so a non-empty one marks
        // typing and the UpArrow beside it is no key press.
        if (!e.text.empty()) s.keystrokes.push_back({e.text, Key::UpArrow});
        break;
    }
  }
}

void Input::reset() { inputState() = InputState{}; }

}  // namespace engine
