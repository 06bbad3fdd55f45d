#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/core/World.h"

// Draws the world once per iteration as the window does (into the frame texture, then onto the
// screen) and reads back one pixel, so the frame is really finished before the next one starts.
inline void drawFrames(benchmark::State& state, SDL_Renderer* sdlRenderer, SDL_Texture* frame, engine::World& world) {
  engine::sdl::FontLibrary fonts;
  engine::sdl::Renderer renderer(sdlRenderer, fonts);
  Uint32 pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  for (auto _ : state) {
    SDL_SetRenderTarget(sdlRenderer, frame);
    renderer.drawFrame(world);
    SDL_SetRenderTarget(sdlRenderer, nullptr);
    SDL_RenderCopy(sdlRenderer, frame, nullptr, nullptr);
    SDL_RenderReadPixels(sdlRenderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_RenderPresent(sdlRenderer);
    benchmark::DoNotOptimize(pixel);
  }
}
