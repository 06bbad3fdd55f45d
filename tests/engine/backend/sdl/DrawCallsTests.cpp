/*
 * Draws one list of steps twice, through DrawCalls and with plain SDL calls, and requires both
 * pictures to match in each pixel while the batched one takes a set number of draw calls. A test
 * case holds the steps as BatchStep values. For each case two BatchTarget objects are built alike,
 * so neither way of drawing sees the other's texture tints, clip or pixels. The batched way must
 * flush before anything is read, and reading resets viewport and scale, so it comes last.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backend/sdl/DrawCalls.h"

namespace {

using engine::sdl::DrawCalls;

// One drawing step: a copy of picture 0 or 1, a filled rectangle, a rectangle as geometry (a
// grid of 2 x 2 cells, two triangles each, sharing their corners; the same with one triangle left
// out; or the half of it above its diagonal twice, turned one way and the other), or a clip
// rectangle (empty: none).
struct BatchStep {
  // The three mesh kinds share the code in grid() and differ only in the indices they end up with.
  enum Kind { Copy, Fill, Grid, GridWithHole, Wedge, Clip } kind;
  // For Clip the fractions are cut off, and a width of zero lifts the clip.
  SDL_FRect rect;
  // Tints the picture for Copy, is the draw colour for Fill and the colour of each vertex for the
  // mesh kinds. Clip ignores it.
  SDL_Color color;
  // Only Copy reads this; it must be 0 or 1, an index into BatchTarget::pictures.
  int picture = 0;
};

// What the steps draw into: the 64 x 32 surface, a viewport inside it, the surface at half scale
// or a target texture of the same size.
enum class Into { Surface, Viewport, HalfScale, TargetTexture };

// Owns its SDL objects, so pass it by reference. The order of the members matters: they are
// initialised from top to bottom, the renderer needs the surface, and picture() needs the
// renderer.
struct BatchTarget {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* pictures[2] = {picture({250, 40, 40, 200}), picture({40, 60, 250, 160})};
  SDL_Texture* target = nullptr;

  // The target texture has to be chosen before the clear, or the clear would go to the surface.
  // The clear gives see-through pieces an opaque colour to blend with, the same in both targets.
  explicit BatchTarget(Into into = Into::Surface) {
    if (into == Into::TargetTexture) {
      target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 64, 32);
      SDL_SetRenderTarget(renderer, target);
    }
    SDL_SetRenderDrawColor(renderer, 250, 240, 200, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SDL_Rect inside{8, 4, 40, 20};
    // SDL clears ignore the viewport. Turning a background into a clear here would also paint the
    // margin around these 40 x 20 pixels, so such a background has to be drawn.
    if (into == Into::Viewport) SDL_RenderSetViewport(renderer, &inside);
    // At half scale a 64 x 32 rectangle covers only 32 x 16 pixels, so it is no longer the whole
    // target.
    if (into == Into::HalfScale) SDL_RenderSetScale(renderer, 0.5f, 0.5f);
  }
  ~BatchTarget() {
    // Textures belong to the renderer and go before it; the surface goes last because the renderer
    // draws into it.
    for (auto* p : pictures) SDL_DestroyTexture(p);
    if (target) SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // Every pixel of what was drawn into.
  std::vector<Uint32> pixels() {
    // Back to the full target at scale 1, so that the read takes in the margins a viewport left
    // out. The render target stays as it was, so a target texture is read itself.
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetScale(renderer, 1, 1);
    std::vector<Uint32> all(size_t{64} * 32);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, all.data(), 64 * 4), 0);
    return all;
  }
  // Each picture is one flat colour with alpha below 255. Where two pieces overlap, the blended
  // result depends on which came first, so a wrong order shows in the pixels.
  SDL_Texture* picture(SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
};

// The corners of a grid step and its triangles.
struct GridMesh {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

// Lays out nine corners row by row, so corner 4 is the centre and corner 8 the bottom right.
GridMesh grid(const BatchStep& s) {
  GridMesh m;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      m.vertices.push_back(
          {{s.rect.x + s.rect.w * float(column) / 2, s.rect.y + s.rect.h * float(row) / 2}, s.color, {0, 0}});
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column) {
      const int corner = row * 3 + column;
      // For the first cell this gives 0, 1, 4 and 0, 4, 3: both triangles turn the same way and
      // share the diagonal. Four cells make 24 indices.
      m.indices.insert(m.indices.end(), {corner, corner + 1, corner + 4, corner, corner + 4, corner + 3});
    }
  // Drops the last triangle, 4, 8, 7, which leaves a hole at the bottom beside the middle.
  if (s.kind == BatchStep::GridWithHole) m.indices.resize(m.indices.size() - 3);
  // Top left, top right and bottom left, then the same triangle turned round. For 70 x 40 each has
  // an area of 1400, together the full 2800, yet half of the rectangle stays bare; adding up areas
  // is not enough to prove cover.
  if (s.kind == BatchStep::Wedge) m.indices = {0, 2, 6, 0, 6, 2};
  return m;
}

// The steps through the batching draw calls, and straight through SDL one call each.
void drawBatched(BatchTarget& c, const std::vector<BatchStep>& steps, DrawCalls::Tally& tally) {
  DrawCalls calls(c.renderer);
  // Only a pointer is handed over, so the tally has to outlive calls.
  calls.tallyInto(&tally);
  calls.beginDrawing();
  // Blending on and no clip is also how BatchTarget leaves its renderer, so both ways start from
  // equal state.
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
      case BatchStep::Grid:
      case BatchStep::GridWithHole:
      case BatchStep::Wedge: {
        const GridMesh m = grid(s);
        // The mesh is gone at the end of this case, before flush() runs, so geometry() must not
        // need these arrays after it returns.
        calls.geometry(nullptr, m.vertices.data(), int(m.vertices.size()), m.indices.data(), int(m.indices.size()));
        break;
      }
      case BatchStep::Clip:
        calls.clip(clip.w > 0 ? &clip : nullptr);
        break;
    }
  }
  // Sends what is still waiting; without it the last batch could be absent from the pixels and the
  // count.
  calls.flush();
}

// The reference picture: strictly in step order, with blending as the BatchTarget constructor set
// it.
void drawEachAlone(BatchTarget& c, const std::vector<BatchStep>& steps) {
  for (const BatchStep& s : steps) {
    const SDL_Rect clip{int(s.rect.x), int(s.rect.y), int(s.rect.w), int(s.rect.h)};
    switch (s.kind) {
      case BatchStep::Copy:
        // A texture keeps its tint between calls, so colour and alpha are set anew for each copy.
        SDL_SetTextureColorMod(c.pictures[s.picture], s.color.r, s.color.g, s.color.b);
        SDL_SetTextureAlphaMod(c.pictures[s.picture], s.color.a);
        SDL_RenderCopyF(c.renderer, c.pictures[s.picture], nullptr, &s.rect);
        break;
      case BatchStep::Fill:
        SDL_SetRenderDrawColor(c.renderer, s.color.r, s.color.g, s.color.b, s.color.a);
        SDL_RenderFillRectF(c.renderer, &s.rect);
        break;
      case BatchStep::Grid:
      case BatchStep::GridWithHole:
      case BatchStep::Wedge: {
        const GridMesh m = grid(s);
        SDL_RenderGeometry(c.renderer, nullptr, m.vertices.data(), int(m.vertices.size()), m.indices.data(),
                           int(m.indices.size()));
        break;
      }
      case BatchStep::Clip:
        SDL_RenderSetClipRect(c.renderer, clip.w > 0 ? &clip : nullptr);
        break;
    }
  }
}

// The expected calls follow from overlap and cover. In the case of filled rectangles, the opaque
// one at x 34 touches neither the picture nor the see-through one before it, so it can join the
// first opaque batch: opaque, picture, see-through, 3 calls. That first rectangle is 30 high, not
// 32, and so is no clear.
TEST(SdlDrawCalls, BatchesDrawWhatTheCallsOneByOneDrawInFewerCalls) {
  const SDL_Color white{255, 255, 255, 255}, faded{255, 255, 255, 120}, tinted{120, 255, 160, 255};
  const SDL_Color opaque{30, 120, 60, 255}, seeThrough{30, 120, 60, 100};
  struct Case {
    const char* name;
    std::vector<BatchStep> steps;
    int calls;
    Into into = Into::Surface;
  };
  // A background over the whole target as a rectangle and as triangles, with pictures between.
  const std::vector<BatchStep> backgrounds = {{BatchStep::Copy, {0, 0, 12, 12}, white, 0},
                                              {BatchStep::Fill, {-2, -2, 70, 40}, opaque, 0},
                                              {BatchStep::Copy, {4, 4, 10, 10}, faded, 1},
                                              {BatchStep::Grid, {0, 0, 64, 32}, {200, 90, 20, 255}, 0},
                                              {BatchStep::Copy, {20, 4, 10, 10}, white, 0}};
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
      {"one opaque colour in triangles tiling the whole target clears to it",
       {{BatchStep::Copy, {0, 0, 12, 12}, white, 0},
        {BatchStep::Grid, {0, 0, 64, 32}, opaque, 0},
        {BatchStep::Copy, {4, 4, 10, 10}, faded, 1}},
       2},
      {"triangles over the whole target that leave a hole, turn both ways or see through are drawn",
       {{BatchStep::Copy, {40, 20, 20, 10}, white, 0},
        {BatchStep::GridWithHole, {-2, -2, 70, 40}, opaque, 0},
        {BatchStep::Wedge, {-2, -2, 70, 40}, tinted, 0},
        {BatchStep::Grid, {0, 0, 64, 32}, seeThrough, 0}},
       3},
      {"backgrounds into a target texture clear it", backgrounds, 3, Into::TargetTexture},
      {"backgrounds into a viewport are drawn", backgrounds, 5, Into::Viewport},
      {"backgrounds at another scale are drawn", backgrounds, 5, Into::HalfScale},
  };
  // Quads count what was asked for, not what was sent. A grid counts 4 even with its hole, a wedge
  // 1, and pieces left out or hidden by a clear still count: the backgrounds give 1 + 1 + 1 + 4 +
  // 1 = 8 whether they take 3 calls or 5.
  const auto quads = [](const BatchStep& s) {
    return s.kind == BatchStep::Clip                                ? 0
           : s.kind == BatchStep::Copy || s.kind == BatchStep::Fill ? 1
           : s.kind == BatchStep::Wedge                             ? 1
                                                                    : 4;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchTarget batched(c.into), alone(c.into);
    DrawCalls::Tally tally;
    drawBatched(batched, c.steps, tally);
    drawEachAlone(alone, c.steps);
    EXPECT_EQ(tally.drawCalls, c.calls);
    int expectedQuads = 0;
    for (const BatchStep& s : c.steps) expectedQuads += quads(s);
    EXPECT_EQ(int(tally.quads.size()), expectedQuads);
    const std::vector<Uint32> a = batched.pixels(), b = alone.pixels();
    int differing = 0;
    // Both vectors hold 64 * 32 = 2048 pixels, so one index fits both. No tolerance is given: a
    // difference of one colour step counts.
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
