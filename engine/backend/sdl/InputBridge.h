#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace engine::sdl {

// Where the frame sits in the window: the frame's pixels (the screen size the engine sees)
// scaled uniformly to fit the window and centred, with bars on the longer side.
struct Letterbox {
  Vec2 frameSize;
  SDL_Rect destination{};  // window pixels

  static Letterbox fit(Vec2 frameSize, int windowWidth, int windowHeight);
  // A window point (pixels from the top-left) as an engine screen point (pixels of the frame
  // from its bottom-left); none on the bars.
  std::optional<Vec2> toScreen(float windowX, float windowY) const;
};

// Turns SDL events into engine input. Mouse, touch, wheel, keys and typed text are queued on
// engine::Input (read by components in the next frame). When the world has no
// PointerInputModule feeding the canvas event dispatcher from that input, the bridge feeds the
// current EventDispatcher itself: pointer down, move and up, the wheel, typed text and the
// editing keys. Mouse events that SDL makes up from touches are ignored, since the touches
// themselves arrive.
class InputBridge {
 public:
  // Handles input events; false for events of other kinds.
  bool handle(const SDL_Event& event, const Letterbox& box, World& world);

  // The engine key of an SDL key, if the engine knows it.
  static std::optional<Key> keyOf(SDL_Keycode key);
  // The SDL key that stands for an engine key.
  static SDL_Keycode sdlKeyOf(Key key);

 private:
  int fingerIndex(SDL_FingerID id, bool allocate);

  std::map<SDL_FingerID, int> fingers_;
  Vec2 lastMouse_;
};

}  // namespace engine::sdl
