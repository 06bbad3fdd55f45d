#pragma once

#include <SDL.h>

#include <filesystem>

#include "engine/backend/sdl/InputBridge.h"

namespace engine {
class World;
}

namespace engine::sdl {

class Renderer;

// Puts the world's frame into the window's back buffer (the caller presents it). A frame that
// fills the window's output pixel for pixel is drawn straight into it; otherwise the frame is
// drawn into a texture of its own size, which is scaled into the letterbox with black bars
// around. With a software renderer that texture's extra full-screen copy costs about as much as
// drawing the whole frame, so it is only drawn into when the window needs it (and for
// screenshots).
class WindowFrame {
 public:
  WindowFrame(SDL_Renderer* renderer, int width, int height);
  ~WindowFrame();
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // False when the frame texture could not be made (SDL_GetError says why).
  bool ready() const { return texture_ != nullptr; }
  void draw(Renderer& renderer, const World& world, const Letterbox& box);
  // The world's frame as a PNG, drawn again into the frame texture: what a back buffer held is
  // undefined once it is presented. Leaves the window as the renderer's target.
  bool writeFrame(Renderer& renderer, const World& world, const std::filesystem::path& file);
  // What draw puts into the window, bars included, as a PNG at the window's output size.
  bool writeWindow(Renderer& renderer, const World& world, const Letterbox& box, const std::filesystem::path& file);

 private:
  bool fillsOutput(const Letterbox& box) const;

  SDL_Renderer* renderer_;
  int width_;
  int height_;
  SDL_Texture* texture_;
};

}  // namespace engine::sdl
