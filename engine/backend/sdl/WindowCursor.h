#pragma once

#include <SDL.h>

namespace engine::sdl {

// Shows the engine's Cursor on the window: the system's arrow without an image, the packaged
// picture its texture's path names (else "Textures/<name>") as the system cursor in Auto mode (hotspot in pixels from
// the picture's top-left corner), and no system cursor in ForceSoftware mode, where the Renderer draws the picture into
// the frame. A missing picture throws MissingAsset.
class WindowCursor {
 public:
  WindowCursor() = default;
  ~WindowCursor();
  WindowCursor(const WindowCursor&) = delete;
  WindowCursor& operator=(const WindowCursor&) = delete;

  // Follows the Cursor when it was set since the previous call.
  void update();

 private:
  int seenChanges_ = 0;
  SDL_Cursor* cursor_ = nullptr;
};

}  // namespace engine::sdl
