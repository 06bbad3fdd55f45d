/*
 * Maps window positions into the letterboxed frame and turns SDL events into engine input.
 * handle() sends most events two ways: into the Input queue, and straight to the current canvas
 * dispatcher when no PointerInputModule exists in the world. lastMouse_ carries the last mouse
 * position inside the frame from one event to the next, for the wheel and for releases outside it.
 * fingers_ gives each touching finger a small index from its press to its release.
 */
#include "engine/backend/sdl/InputBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/EventDispatcher.h"
#include "engine/core/World.h"

namespace engine::sdl {

Letterbox Letterbox::fit(Vec2 frameSize, int windowWidth, int windowHeight) {
  Letterbox box;
  box.frameSize = frameSize;
  // With a size of zero or less the destination stays empty, and toScreen() then finds no point in
  // it, which also keeps its divisions from dividing by zero.
  if (frameSize.x <= 0 || frameSize.y <= 0 || windowWidth <= 0 || windowHeight <= 0) return box;
  // The smaller ratio makes both sides fit. A 1920x1080 frame in a 1280x1024 window gets scale
  // 0.667, so it becomes 1280x720 and starts at y = (1024 - 720) / 2 = 152.
  const float scale = std::min(windowWidth / frameSize.x, windowHeight / frameSize.y);
  const int w = std::max(1, int(std::lround(frameSize.x * scale)));
  const int h = std::max(1, int(std::lround(frameSize.y * scale)));
  box.destination = {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
  return box;
}

std::optional<Vec2> Letterbox::toScreen(float windowX, float windowY) const {
  const SDL_Rect& d = destination;
  if (d.w <= 0 || d.h <= 0) return std::nullopt;
  const float fx = (windowX - d.x) / d.w;
  const float fy = (windowY - d.y) / d.h;
  if (fx < 0 || fx > 1 || fy < 0 || fy > 1) return std::nullopt;
  // SDL counts y downwards and the engine upwards, hence 1 - fy. In that 1280x720 box at y 152,
  // window point (640, 332) gives fx 0.5 and fy 0.25, so the result is (960, 810).
  return Vec2{fx * frameSize.x, (1 - fy) * frameSize.y};
}

std::optional<Key> InputBridge::keyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return Key::UpArrow;
    case SDLK_DOWN:
      return Key::DownArrow;
    case SDLK_LEFT:
      return Key::LeftArrow;
    case SDLK_RIGHT:
      return Key::RightArrow;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    default:
      return std::nullopt;
  }
}

// keyOf() folds both Enter keys and both Shift keys into one engine key each, so the way back has
// to settle on one: main Return and left Shift.
SDL_Keycode InputBridge::sdlKeyOf(Key key) {
  switch (key) {
    case Key::UpArrow:
      return SDLK_UP;
    case Key::DownArrow:
      return SDLK_DOWN;
    case Key::LeftArrow:
      return SDLK_LEFT;
    case Key::RightArrow:
      return SDLK_RIGHT;
    case Key::Escape:
      return SDLK_ESCAPE;
    case Key::Return:
      return SDLK_RETURN;
    case Key::Backspace:
      return SDLK_BACKSPACE;
    case Key::Delete:
      return SDLK_DELETE;
    case Key::Tab:
      return SDLK_TAB;
    case Key::Space:
      return SDLK_SPACE;
    case Key::Home:
      return SDLK_HOME;
    case Key::End:
      return SDLK_END;
    case Key::Back:
      return SDLK_AC_BACK;
    case Key::Shift:
      return SDLK_LSHIFT;
  }
  return SDLK_UNKNOWN;
}

// Gives a new finger the lowest index not in use: with 0 and 2 down, the next finger gets 1. An
// unknown finger yields -2 when allocate is false, because -1 already stands for the mouse in the
// dispatcher calls.
int InputBridge::fingerIndex(SDL_FingerID id, bool allocate) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!allocate) return -2;
  int index = 0;
  for (bool taken = true; taken; ++index) {
    taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == index; });
    if (!taken) break;
  }
  fingers_[id] = index;
  return index;
}

bool InputBridge::handle(const SDL_Event& event, const Letterbox& box, World& world) {
  // Looked up anew for each event. It yields null when a PointerInputModule exists, since that
  // module passes the same queued input on and the canvas would otherwise get it twice.
  auto dispatcher = [&]() -> canvas::EventDispatcher* {
    auto* d = canvas::EventDispatcher::current();
    if (!d || world.findObjectOfType<canvas::PointerInputModule>()) return nullptr;
    return d;
  };
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      auto p = box.toScreen(float(event.motion.x), float(event.motion.y));
      if (!p) return true;
      Input::queueMouseMove(*p);
      lastMouse_ = *p;
      // The dispatcher hears of mouse moves only while the left button is held; plain hovering
      // goes to Input alone.
      if ((event.motion.state & SDL_BUTTON_LMASK) != 0)
        if (auto* d = dispatcher()) d->pointerMove(*p, -1);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Releases on the bars still end the press, at the nearest edge of the frame.
      auto p = box.toScreen(float(event.button.x), float(event.button.y));
      if (!p && down) return true;
      // A release on the bars has no frame position of its own, so it takes the last one seen
      // inside the frame. Dropping it would leave the button held down.
      const Vec2 at = p.value_or(lastMouse_);
      const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      if (button < 0) return true;
      Input::queueMouseMove(at);
      Input::queueMouseButton(button, down);
      lastMouse_ = at;
      if (button == 0)
        if (auto* d = dispatcher()) down ? d->pointerDown(at, -1) : d->pointerUp(at, -1);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      const float delta = event.wheel.preciseY;
      Input::queueScroll(delta);
      if (auto* d = dispatcher()) d->scroll(lastMouse_, delta);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_Rect& d = box.destination;
      // Finger positions are fractions of the window.
      int ww = 0, wh = 0;
      if (SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID)) SDL_GetWindowSize(window, &ww, &wh);
      if (ww <= 0 || wh <= 0) {
        // Without a window size, the size is rebuilt from the box: the bars on both sides are
        // equal, so 152 * 2 + 720 gives 1024 again.
        ww = d.x * 2 + d.w;
        wh = d.y * 2 + d.h;
      }
      const float wx = event.tfinger.x * ww, wy = event.tfinger.y * wh;
      auto p = box.toScreen(wx, wy);
      // A finger that slides onto the bars is held at the frame's edge, so its drag and release
      // still arrive. A press there is ignored below.
      Vec2 at = p.value_or(Vec2{std::clamp((wx - d.x) / std::max(1, d.w), 0.0f, 1.0f) * box.frameSize.x,
                                (1 - std::clamp((wy - d.y) / std::max(1, d.h), 0.0f, 1.0f)) * box.frameSize.y});
      if (event.type == SDL_FINGERDOWN) {
        if (!p) return true;
        const int id = fingerIndex(event.tfinger.fingerId, true);
        Input::queueTouch(id, at, TouchPhase::Began);
        if (auto* disp = dispatcher()) disp->pointerDown(at, id);
      } else {
        const int id = fingerIndex(event.tfinger.fingerId, false);
        // This finger's press was never taken, for instance because it began on the bars, so its
        // moves and release are ignored as well.
        if (id == -2) return true;
        const bool up = event.type == SDL_FINGERUP;
        Input::queueTouch(id, at, up ? TouchPhase::Ended : TouchPhase::Moved);
        if (auto* disp = dispatcher()) up ? disp->pointerUp(at, id) : disp->pointerMove(at, id);
        // Freed only after the release has been passed on; from then on the index can go to
        // another finger.
        if (up) fingers_.erase(event.tfinger.fingerId);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      auto key = keyOf(event.key.keysym.sym);
      if (!key) return true;
      const bool down = event.type == SDL_KEYDOWN;
      if (down && event.key.repeat) {
        // Held editing keys repeat in the focused field only.
        if (*key == Key::Backspace || *key == Key::Delete)
          if (auto* d = dispatcher()) d->pressKey(*key);
        // Repeats stay out of the Input queue, so a held key counts there as one press.
        return true;
      }
      Input::queueKey(*key, down);
      if (down)
        if (auto* d = dispatcher()) d->pressKey(*key, (event.key.keysym.mod & KMOD_SHIFT) != 0);
      return true;
    }
    case SDL_TEXTINPUT: {
      Input::queueText(event.text.text);
      if (auto* d = dispatcher()) d->enterText(event.text.text);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace engine::sdl
