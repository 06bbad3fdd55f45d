#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backend/sdl/DrawCalls.h"

namespace {

using engine::sdl::DrawCalls;

// One drawing step: a copy of picture 0 or 1, a filled rectangle, or a clip rectangle (empty:
// none).
struct BatchStep {
  enum Kind { Copy, Fill, Clip } kind;
  SDL_FRect rect;
  SDL_Color color;
  int picture = 0;
};

struct BatchTarget {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* pictures[2] = {picture({250, 40, 40, 200}), picture({40, 60, 250, 160})};

  BatchTarget() {
    SDL_SetRenderDrawColor(renderer, 250, 240, 200, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }
  ~BatchTarget() {
    for (auto* p : pictures) SDL_DestroyTexture(p);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Texture* picture(SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  Uint32 pixel(int x, int y) const { return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x]; }
};

// The steps through the batching draw calls, and straight through SDL one call each.
void drawBatched(BatchTarget& c, const std::vector<BatchStep>& steps, DrawCalls::Tally& tally) {
  DrawCalls calls(c.renderer);
  calls.tallyInto(&tally);
  calls.beginDrawing();
  calls.blendMode(SDL_BLENDMODE_BLEND);
  calls.clip(nullptr);
  for (const BatchStep& s : steps) {
    const SDL_Rect clip{int(s.rect.x), int(s.rect.y), int(s.rect.w), int(s.rect.h)};
    switch (s.kind) {
      case BatchStep::Copy:
        calls.textureMods(c.pictures[s.picture], s.color);
        calls.copy(c.pictures[s.picture], nullptr, s.rect);
        break;
      case BatchStep::Fill:
        calls.drawColor(s.color.r, s.color.g, s.color.b, s.color.a);
        calls.fillRect(s.rect);
        break;
      case BatchStep::Clip:
        calls.clip(clip.w > 0 ? &clip : nullptr);
        break;
    }
  }
  calls.flush();
}

void drawEachAlone(BatchTarget& c, const std::vector<BatchStep>& steps) {
  for (const BatchStep& s : steps) {
    const SDL_Rect clip{int(s.rect.x), int(s.rect.y), int(s.rect.w), int(s.rect.h)};
    switch (s.kind) {
      case BatchStep::Copy:
        SDL_SetTextureColorMod(c.pictures[s.picture], s.color.r, s.color.g, s.color.b);
        SDL_SetTextureAlphaMod(c.pictures[s.picture], s.color.a);
        SDL_RenderCopyF(c.renderer, c.pictures[s.picture], nullptr, &s.rect);
        break;
      case BatchStep::Fill:
        SDL_SetRenderDrawColor(c.renderer, s.color.r, s.color.g, s.color.b, s.color.a);
        SDL_RenderFillRectF(c.renderer, &s.rect);
        break;
      case BatchStep::Clip:
        SDL_RenderSetClipRect(c.renderer, clip.w > 0 ? &clip : nullptr);
        break;
    }
  }
}

TEST(SdlDrawCalls, BatchesDrawWhatTheCallsOneByOneDrawInFewerCalls) {
  const SDL_Color white{255, 255, 255, 255}, faded{255, 255, 255, 120}, tinted{120, 255, 160, 255};
  const SDL_Color opaque{30, 120, 60, 255}, seeThrough{30, 120, 60, 100};
  struct Case {
    const char* name;
    std::vector<BatchStep> steps;
    int calls;
  };
  const Case cases[] = {
      {"pieces of one picture with another beside them go out together",
       {{BatchStep::Copy, {0, 0, 12, 12}, white, 0},
        {BatchStep::Copy, {14, 0, 12, 12}, white, 1},
        {BatchStep::Copy, {28, 0, 12, 12}, faded, 0},
        {BatchStep::Copy, {42, 0, 12, 12}, tinted, 1}},
       2},
      {"a piece over one drawn after its picture's batch starts a batch of its own",
       {{BatchStep::Copy, {0, 0, 20, 20}, white, 0},
        {BatchStep::Copy, {10, 5, 20, 20}, white, 1},
        {BatchStep::Copy, {20, 10, 20, 20}, tinted, 0}},
       3},
      {"filled rectangles batch apart from pictures, opaque ones apart from see-through ones",
       {{BatchStep::Fill, {0, 0, 64, 30}, opaque, 0},
        {BatchStep::Copy, {4, 4, 10, 10}, white, 0},
        {BatchStep::Fill, {20, 4, 10, 10}, seeThrough, 0},
        {BatchStep::Fill, {34, 4, 10, 10}, opaque, 0},
        {BatchStep::Fill, {2, 2, 20, 20}, seeThrough, 0}},
       3},
      {"a clip rectangle sends what came before it",
       {{BatchStep::Copy, {0, 0, 12, 12}, white, 0},
        {BatchStep::Clip, {0, 0, 30, 32}, white, 0},
        {BatchStep::Copy, {20, 0, 20, 20}, white, 0},
        {BatchStep::Clip, {0, 0, 30, 32}, white, 0},
        {BatchStep::Copy, {20, 20, 20, 10}, faded, 0},
        {BatchStep::Clip, {}, white, 0}},
       2},
      {"an opaque rectangle over the whole target clears to its colour, hiding what came before",
       {{BatchStep::Copy, {0, 0, 12, 12}, white, 0},
        {BatchStep::Fill, {20, 4, 10, 10}, seeThrough, 0},
        {BatchStep::Fill, {-2, -2, 70, 40}, opaque, 0},
        {BatchStep::Copy, {4, 4, 10, 10}, faded, 1}},
       2},
      {"a clipped or see-through rectangle over the whole target is drawn",
       {{BatchStep::Copy, {0, 0, 12, 12}, white, 0},
        {BatchStep::Clip, {0, 0, 30, 32}, white, 0},
        {BatchStep::Fill, {0, 0, 64, 32}, opaque, 0},
        {BatchStep::Clip, {}, white, 0},
        {BatchStep::Fill, {0, 0, 64, 32}, seeThrough, 0}},
       3},
      {"wholly see-through pieces are left out",
       {{BatchStep::Copy, {0, 0, 20, 20}, {255, 255, 255, 0}, 0},
        {BatchStep::Fill, {0, 0, 64, 32}, {30, 120, 60, 0}, 0},
        {BatchStep::Copy, {30, 0, 10, 10}, white, 1}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchTarget batched, alone;
    DrawCalls::Tally tally;
    drawBatched(batched, c.steps, tally);
    drawEachAlone(alone, c.steps);
    EXPECT_EQ(tally.drawCalls, c.calls);
    EXPECT_EQ(tally.quads.size(), size_t(std::count_if(c.steps.begin(), c.steps.end(),
                                                       [](const BatchStep& s) { return s.kind != BatchStep::Clip; })));
    int differing = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) differing += batched.pixel(x, y) != alone.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
