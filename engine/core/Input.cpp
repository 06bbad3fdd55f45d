#include "engine/core/Input.h"

#include <algorithm>
#include <array>

#include "engine/core/StaticState.h"

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Back) + 1;
constexpr int kButtons = 3;

struct Event {
  enum class Kind { Key, Move, Button, Scroll, Touch, Text };
  explicit Event(Kind k) : kind(k) {}
  Kind kind;
  Key key = Key::UpArrow;
  bool down = false;
  int button = 0;
  float delta = 0;
  Touch touch;
  std::string text;
};

struct State {
  std::array<bool, kKeys> held{}, down{}, up{};
  std::array<bool, kButtons> buttonHeld{}, buttonDown{}, buttonUp{};
  Vec2 mouse;
  float scroll = 0;
  std::vector<Touch> touches;
  std::string text;
  std::vector<Event> queue;
};

State& state() {
  static State s;
  static bool registered = [] {
    StaticState::registerReset([] { state() = State{}; });
    return true;
  }();
  (void)registered;
  return s;
}

bool validButton(int b) { return b >= 0 && b < kButtons; }

}  // namespace

bool Input::getKey(Key key) { return state().held[static_cast<size_t>(key)]; }
bool Input::getKeyDown(Key key) { return state().down[static_cast<size_t>(key)]; }
bool Input::getKeyUp(Key key) { return state().up[static_cast<size_t>(key)]; }
Vec2 Input::mousePosition() { return state().mouse; }
bool Input::getMouseButton(int b) { return validButton(b) && state().buttonHeld[b]; }
bool Input::getMouseButtonDown(int b) { return validButton(b) && state().buttonDown[b]; }
bool Input::getMouseButtonUp(int b) { return validButton(b) && state().buttonUp[b]; }
float Input::mouseScrollDelta() { return state().scroll; }
const std::vector<Touch>& Input::touches() { return state().touches; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }
const std::string& Input::inputString() { return state().text; }

void Input::queueKey(Key key, bool down) { Event e(Event::Kind::Key);
  e.key = key;
  e.down = down;
  state().queue.push_back(std::move(e)); }
void Input::queueMouseMove(Vec2 p) { Event e(Event::Kind::Move);
  e.touch.position = p;
  state().queue.push_back(std::move(e)); }
void Input::queueMouseButton(int button, bool down) {
  if (!validButton(button)) return;
  Event e(Event::Kind::Button);
  e.button = button;
  e.down = down;
  state().queue.push_back(std::move(e));
}
void Input::queueScroll(float delta) { Event e(Event::Kind::Scroll);
  e.delta = delta;
  state().queue.push_back(std::move(e)); }
void Input::queueTouch(int fingerId, Vec2 position, TouchPhase phase) {
  Event e(Event::Kind::Touch);
  e.touch = Touch{fingerId, position, phase};
  state().queue.push_back(std::move(e));
}
void Input::queueText(const std::string& utf8) { Event e(Event::Kind::Text);
  e.text = utf8;
  state().queue.push_back(std::move(e)); }

void Input::beginFrame() {
  State& s = state();
  s.down.fill(false);
  s.up.fill(false);
  s.buttonDown.fill(false);
  s.buttonUp.fill(false);
  s.scroll = 0;
  s.text.clear();
  std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;

  auto queue = std::move(s.queue);
  s.queue.clear();
  for (auto& e : queue) {
    switch (e.kind) {
      case Event::Kind::Key: {
        size_t i = static_cast<size_t>(e.key);
        if (e.down && !s.held[i]) s.down[i] = true;
        if (!e.down && s.held[i]) s.up[i] = true;
        s.held[i] = e.down;
        break;
      }
      case Event::Kind::Move: s.mouse = e.touch.position; break;
      case Event::Kind::Button:
        if (e.down && !s.buttonHeld[e.button]) s.buttonDown[e.button] = true;
        if (!e.down && s.buttonHeld[e.button]) s.buttonUp[e.button] = true;
        s.buttonHeld[e.button] = e.down;
        break;
      case Event::Kind::Scroll: s.scroll += e.delta; break;
      case Event::Kind::Touch: {
        auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& x) { return x.fingerId == e.touch.fingerId; });
        if (it == s.touches.end()) {
          Touch added = e.touch;
          if (added.phase != TouchPhase::Ended && added.phase != TouchPhase::Canceled) added.phase = TouchPhase::Began;
          s.touches.push_back(added);
        } else {
          it->position = e.touch.position;
          // A touch that began in this frame keeps reading as began until the next frame.
          if (!(it->phase == TouchPhase::Began && e.touch.phase == TouchPhase::Moved)) it->phase = e.touch.phase;
        }
        break;
      }
      case Event::Kind::Text: s.text += e.text; break;
    }
  }
}

void Input::reset() { state() = State{}; }

}  // namespace engine
