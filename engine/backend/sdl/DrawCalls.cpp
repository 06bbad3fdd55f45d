#include "engine/backend/sdl/DrawCalls.h"

#include <algorithm>

namespace engine::sdl {

namespace {

// Each call is tagged so that two different sequences of the same bytes differ.
enum class Call : uint8_t { BlendMode, Clip, NoClip, DrawColor, Clear, FillRect, TextureMods, Copy, Geometry };

}  // namespace

void DrawCalls::countQuad(const SDL_FRect& quad) {
  if (tally_) tally_->quads.push_back(quad);
}

void DrawCalls::beginFingerprint() {
  fingerprinting_ = true;
  hash_ = 14695981039346656037ull;
}

void DrawCalls::mix(const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
}

void DrawCalls::blendMode(SDL_BlendMode mode) {
  if (!fingerprinting_) {
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    return;
  }
  mixValue(Call::BlendMode);
  mixValue(mode);
}

void DrawCalls::clip(const SDL_Rect* rect) {
  if (!fingerprinting_) {
    SDL_RenderSetClipRect(renderer_, rect);
    return;
  }
  mixValue(rect ? Call::Clip : Call::NoClip);
  if (rect) mixValue(*rect);
}

void DrawCalls::drawColor(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (!fingerprinting_) {
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    return;
  }
  mixValue(Call::DrawColor);
  mixValue(SDL_Color{r, g, b, a});
}

void DrawCalls::clear() {
  if (!fingerprinting_) {
    SDL_RenderClear(renderer_);
    if (tally_) ++tally_->drawCalls;
    return;
  }
  mixValue(Call::Clear);
}

void DrawCalls::fillRect(const SDL_FRect& rect) {
  if (!fingerprinting_) {
    SDL_RenderFillRectF(renderer_, &rect);
    if (tally_) ++tally_->drawCalls;
    countQuad(rect);
    return;
  }
  mixValue(Call::FillRect);
  mixValue(rect);
}

void DrawCalls::textureMods(SDL_Texture* texture, SDL_Color mod) {
  if (!fingerprinting_) {
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    return;
  }
  mixValue(Call::TextureMods);
  mixValue(texture);
  mixValue(mod);
}

void DrawCalls::copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& destination) {
  if (!fingerprinting_) {
    SDL_RenderCopyF(renderer_, texture, source, &destination);
    if (tally_) ++tally_->drawCalls;
    countQuad(destination);
    return;
  }
  mixValue(Call::Copy);
  mixValue(texture);
  const SDL_Rect whole{-1, -1, -1, -1};
  mixValue(source ? *source : whole);
  mixValue(destination);
}

void DrawCalls::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                         int indexCount) {
  if (!fingerprinting_) {
    SDL_RenderGeometry(renderer_, texture, vertices, count, indices, indexCount);
    if (tally_) {
      ++tally_->drawCalls;
      // Triangles in pairs, each pair as the rectangle around its corners.
      const int corners = indices ? indexCount : count;
      for (int first = 0; first < corners; first += 6) {
        float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
        for (int i = first; i < std::min(first + 6, corners); ++i) {
          const SDL_FPoint& p = vertices[indices ? indices[i] : i].position;
          left = std::min(left, p.x);
          right = std::max(right, p.x);
          top = std::min(top, p.y);
          bottom = std::max(bottom, p.y);
        }
        tally_->quads.push_back({left, top, right - left, bottom - top});
      }
    }
    return;
  }
  mixValue(Call::Geometry);
  mixValue(texture);
  mixValue(count);
  mix(vertices, sizeof(SDL_Vertex) * size_t(count > 0 ? count : 0));
  mixValue(indices ? indexCount : -1);
  if (indices) mix(indices, sizeof(int) * size_t(indexCount > 0 ? indexCount : 0));
}

}  // namespace engine::sdl
