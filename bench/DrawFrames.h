#pragma once

#include <SDL.h>

#include "engine/backend/sdl/InputBridge.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/WindowFrame.h"
#include "engine/core/World.h"

// Draws the world's frame as the window does (a width x height frame filling a window of that
// size), reads back one pixel, so the frame is really finished before the next one starts, and
// presents it.
class FrameDrawer {
 public:
  FrameDrawer(SDL_Renderer* sdlRenderer, engine::sdl::Renderer& renderer, const engine::World& world, int width,
              int height)
      : sdlRenderer_(sdlRenderer),
        renderer_(renderer),
        world_(world),
        window_(sdlRenderer, width, height),
        box_(engine::sdl::Letterbox::fit({float(width), float(height)}, width, height)) {}

  // `beforePresent` sees the window's back buffer with the frame in it.
  template <class BeforePresent>
  void draw(BeforePresent beforePresent) {
    window_.draw(renderer_, world_, box_);
    beforePresent();
    SDL_RenderReadPixels(sdlRenderer_, &one_, SDL_PIXELFORMAT_RGBA32, &pixel_, 4);
    SDL_RenderPresent(sdlRenderer_);
  }
  void draw() {
    draw([] {});
  }
  Uint32 pixel() const { return pixel_; }

 private:
  SDL_Renderer* sdlRenderer_;
  engine::sdl::Renderer& renderer_;
  const engine::World& world_;
  engine::sdl::WindowFrame window_;
  engine::sdl::Letterbox box_;
  const SDL_Rect one_{0, 0, 1, 1};
  Uint32 pixel_ = 0;
};
