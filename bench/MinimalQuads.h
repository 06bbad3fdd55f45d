#pragma once

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/ProcessorTime.h"

// The yardstick for a drawn frame: the plainest SDL program drawing the same quads. One window
// of the same size, one atlas texture (sprites with soft, see-through edges), each quad one
// SDL_RenderCopyF of a region of the atlas as large as the quad (the whole atlas stretched for a
// larger one), blended, straight into the window; then, as the app's frames, one pixel read back
// and the present.
namespace minimal_quads {

struct Cost {
  double processMs = 0;
  double xServerMs = 0;
  double wallMs = 0;
};

inline SDL_Texture* makeAtlas(SDL_Renderer* renderer, int size) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!picture) return nullptr;
  auto* pixels = static_cast<Uint32*>(picture->pixels);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int edge = std::min({x % 128, 127 - x % 128, y % 128, 127 - y % 128});
      const Uint8 alpha = Uint8(std::min(255, 64 + edge * 24));
      pixels[y * picture->pitch / 4 + x] =
          SDL_MapRGBA(picture->format, Uint8(x * 255 / size), Uint8(y * 255 / size), 160, alpha);
    }
  SDL_Texture* atlas = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_FreeSurface(picture);
  if (atlas) SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
  return atlas;
}

// `frames` frames of the quads in a new window of width x height, drawn by a renderer made with
// `flags`; the X server's time is counted when `xServer` names one.
inline Cost measure(const std::vector<SDL_FRect>& quads, int width, int height, Uint32 flags, int frames,
                    pid_t xServer) {
  Cost cost;
  SDL_Window* window = SDL_CreateWindow("minimal", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
  constexpr int kAtlas = 1024;
  SDL_Texture* atlas = renderer ? makeAtlas(renderer, kAtlas) : nullptr;
  if (atlas) {
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    auto frame = [&] {
      SDL_SetRenderDrawColor(renderer, 255, 235, 180, 255);
      SDL_RenderClear(renderer);
      for (const SDL_FRect& quad : quads) {
        const SDL_Rect region{0, 0, std::clamp(int(quad.w), 1, kAtlas), std::clamp(int(quad.h), 1, kAtlas)};
        SDL_RenderCopyF(renderer, atlas, &region, &quad);
      }
      SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
      SDL_RenderPresent(renderer);
    };
    for (int i = 0; i < 10; ++i) frame();
    const double process0 = processor_time::ofThisProcess();
    const double x0 = xServer ? processor_time::ofProcess(xServer) : 0;
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - wall0;
    cost.processMs = (processor_time::ofThisProcess() - process0) * 1e3 / frames;
    cost.xServerMs = xServer ? (processor_time::ofProcess(xServer) - x0) * 1e3 / frames : 0;
    cost.wallMs = wall.count() / frames;
    SDL_DestroyTexture(atlas);
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  return cost;
}

}  // namespace minimal_quads
