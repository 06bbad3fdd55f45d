#include "engine/core/Input.h"

#include <algorithm>
#include <array>
#include <variant>

#include "engine/core/StaticState.h"

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Back) + 1;
constexpr int kButtons = 3;

struct KeyEvent {
  Key key;
  bool down;
};
struct MoveEvent {
  Vec2 position;
};
struct ButtonEvent {
  int button;
  bool down;
};
struct ScrollEvent {
  float delta;
};
struct TouchEvent {
  Touch touch;
};
struct TextEvent {
  std::string text;
};
using Event = std::variant<KeyEvent, MoveEvent, ButtonEvent, ScrollEvent, TouchEvent, TextEvent>;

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

void Input::queueKey(Key key, bool down) { state().queue.push_back(KeyEvent{key, down}); }
void Input::queueMouseMove(Vec2 p) { state().queue.push_back(MoveEvent{p}); }
void Input::queueMouseButton(int button, bool down) {
  if (validButton(button)) state().queue.push_back(ButtonEvent{button, down});
}
void Input::queueScroll(float delta) { state().queue.push_back(ScrollEvent{delta}); }
void Input::queueTouch(int fingerId, Vec2 position, TouchPhase phase) {
  state().queue.push_back(TouchEvent{Touch{fingerId, position, phase}});
}
void Input::queueText(const std::string& utf8) { state().queue.push_back(TextEvent{utf8}); }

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
    if (auto* k = std::get_if<KeyEvent>(&e)) {
      size_t i = static_cast<size_t>(k->key);
      if (k->down && !s.held[i]) s.down[i] = true;
      if (!k->down && s.held[i]) s.up[i] = true;
      s.held[i] = k->down;
    } else if (auto* m = std::get_if<MoveEvent>(&e)) {
      s.mouse = m->position;
    } else if (auto* b = std::get_if<ButtonEvent>(&e)) {
      if (b->down && !s.buttonHeld[b->button]) s.buttonDown[b->button] = true;
      if (!b->down && s.buttonHeld[b->button]) s.buttonUp[b->button] = true;
      s.buttonHeld[b->button] = b->down;
    } else if (auto* sc = std::get_if<ScrollEvent>(&e)) {
      s.scroll += sc->delta;
    } else if (auto* t = std::get_if<TouchEvent>(&e)) {
      auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& x) { return x.fingerId == t->touch.fingerId; });
      if (it == s.touches.end()) {
        Touch added = t->touch;
        if (added.phase != TouchPhase::Ended && added.phase != TouchPhase::Canceled) added.phase = TouchPhase::Began;
        s.touches.push_back(added);
      } else {
        it->position = t->touch.position;
        // A touch that began in this frame keeps reading as began until the next frame.
        if (!(it->phase == TouchPhase::Began && t->touch.phase == TouchPhase::Moved)) it->phase = t->touch.phase;
      }
    } else if (auto* x = std::get_if<TextEvent>(&e)) {
      s.text += x->text;
    }
  }
}

void Input::reset() { state() = State{}; }

}  // namespace engine
