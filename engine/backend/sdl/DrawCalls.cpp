#include "engine/backend/sdl/DrawCalls.h"

#include <algorithm>

namespace engine::sdl {

namespace {

// Each call is tagged so that two different sequences of the same bytes differ.
enum class Call : uint8_t { BlendMode, Clip, NoClip, DrawColor, Clear, FillRect, TextureMods, Copy, Geometry };

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

bool overlap(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The rectangle around the corners that `indices` (else the first `count` vertices) name.
SDL_FRect around(const SDL_Vertex* vertices, int count, const int* indices, int first, int last) {
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  for (int i = first; i < last; ++i) {
    const int at = indices ? indices[i] : i;
    if (at < 0 || at >= count) continue;
    const SDL_FPoint& p = vertices[at].position;
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  if (left > right) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top};
}

// Whether the triangles that `indices` (else the vertices in threes) name cover every point of
// the rectangle around them. That holds when they all turn the same way and each of their edges
// either meets the same edge of another one run the other way or lies on the rectangle's border:
// the number of triangles over a point is then the same everywhere inside, and not zero. A hole,
// a vertex in the middle of a neighbour's edge or a triangle turned the other way fails.
bool tilesBounds(const SDL_Vertex* vertices, int count, const int* indices, int indexCount) {
  if (indexCount % 3 != 0) return false;
  struct Edge {
    SDL_FPoint from, to;
    int turn;  // +1 when run from `from` to `to`, -1 the other way
  };
  const auto before = [](SDL_FPoint a, SDL_FPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  std::vector<Edge> edges;
  edges.reserve(size_t(indexCount));
  int turning = 0;
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  for (int first = 0; first < indexCount; first += 3) {
    SDL_FPoint p[3];
    for (int k = 0; k < 3; ++k) {
      const int at = indices ? indices[first + k] : first + k;
      if (at < 0 || at >= count) return false;
      p[k] = vertices[at].position;
      left = std::min(left, p[k].x);
      right = std::max(right, p[k].x);
      top = std::min(top, p[k].y);
      bottom = std::max(bottom, p[k].y);
    }
    const double doubled =
        (double(p[1].x) - p[0].x) * (double(p[2].y) - p[0].y) - (double(p[2].x) - p[0].x) * (double(p[1].y) - p[0].y);
    const int turn = doubled > 0 ? 1 : doubled < 0 ? -1 : 0;
    if (turn == 0 || (turning != 0 && turn != turning)) return false;
    turning = turn;
    for (int k = 0; k < 3; ++k) {
      const SDL_FPoint a = p[k], b = p[(k + 1) % 3];
      edges.push_back(before(a, b) ? Edge{a, b, 1} : Edge{b, a, -1});
    }
  }
  const auto same = [](SDL_FPoint a, SDL_FPoint b) { return a.x == b.x && a.y == b.y; };
  std::sort(edges.begin(), edges.end(), [&](const Edge& a, const Edge& b) {
    return before(a.from, b.from) || (same(a.from, b.from) && before(a.to, b.to));
  });
  for (size_t i = 0; i < edges.size();) {
    size_t j = i;
    int turns = 0;
    for (; j < edges.size() && same(edges[j].from, edges[i].from) && same(edges[j].to, edges[i].to); ++j)
      turns += edges[j].turn;
    const SDL_FPoint a = edges[i].from, b = edges[i].to;
    const bool onBorder = (a.x == left && b.x == left) || (a.x == right && b.x == right) ||
                          (a.y == top && b.y == top) || (a.y == bottom && b.y == bottom);
    if (turns != 0 && !onBorder) return false;
    i = j;
  }
  return true;
}

}  // namespace

void DrawCalls::beginFingerprint() {
  fingerprinting_ = true;
  hash_ = 14695981039346656037ull;
}

void DrawCalls::beginDrawing() {
  fingerprinting_ = false;
  blendKnown_ = clipKnown_ = clearColorKnown_ = false;
  mods_.clear();
}

void DrawCalls::mix(const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
}

void DrawCalls::blendMode(SDL_BlendMode mode) {
  if (fingerprinting_) {
    mixValue(Call::BlendMode);
    mixValue(mode);
    return;
  }
  blend_ = mode;
}

void DrawCalls::clip(const SDL_Rect* rect) {
  if (fingerprinting_) {
    mixValue(rect ? Call::Clip : Call::NoClip);
    if (rect) mixValue(*rect);
    return;
  }
  const bool same = clipKnown_ && clipped_ == (rect != nullptr) &&
                    (!rect || (rect->x == clip_.x && rect->y == clip_.y && rect->w == clip_.w && rect->h == clip_.h));
  if (same) return;
  flush();
  SDL_RenderSetClipRect(renderer_, rect);
  clipped_ = rect != nullptr;
  if (rect) clip_ = *rect;
  clipKnown_ = true;
}

void DrawCalls::drawColor(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (fingerprinting_) {
    mixValue(Call::DrawColor);
    mixValue(SDL_Color{r, g, b, a});
    return;
  }
  drawColor_ = {r, g, b, a};
}

void DrawCalls::clear() {
  if (fingerprinting_) {
    mixValue(Call::Clear);
    return;
  }
  flush();
  clearTo(drawColor_);
}

void DrawCalls::clearTo(SDL_Color color) {
  if (!clearColorKnown_ || !sameColor(clearColor_, color)) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    clearColor_ = color;
    clearColorKnown_ = true;
  }
  SDL_RenderClear(renderer_);
  if (tally_) ++tally_->drawCalls;
}

void DrawCalls::fillRect(const SDL_FRect& rect) {
  if (fingerprinting_) {
    mixValue(Call::FillRect);
    mixValue(rect);
    return;
  }
  const SDL_Vertex v[4] = {
      {{rect.x, rect.y}, drawColor_, {0, 0}},
      {{rect.x + rect.w, rect.y}, drawColor_, {0, 0}},
      {{rect.x + rect.w, rect.y + rect.h}, drawColor_, {0, 0}},
      {{rect.x, rect.y + rect.h}, drawColor_, {0, 0}},
  };
  add(nullptr, v, 4, kQuadIndices, 6);
}

void DrawCalls::textureMods(SDL_Texture* texture, SDL_Color mod) {
  if (fingerprinting_) {
    mixValue(Call::TextureMods);
    mixValue(texture);
    mixValue(mod);
    return;
  }
  mods_[texture] = mod;
}

void DrawCalls::copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& destination) {
  if (fingerprinting_) {
    mixValue(Call::Copy);
    mixValue(texture);
    const SDL_Rect whole{-1, -1, -1, -1};
    mixValue(source ? *source : whole);
    mixValue(destination);
    return;
  }
  int w = 0, h = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const SDL_Rect s = source ? *source : SDL_Rect{0, 0, w, h};
  const float u0 = float(s.x) / float(w), u1 = float(s.x + s.w) / float(w);
  const float v0 = float(s.y) / float(h), v1 = float(s.y + s.h) / float(h);
  const auto mod = mods_.find(texture);
  const SDL_Color c = mod != mods_.end() ? mod->second : SDL_Color{255, 255, 255, 255};
  const SDL_FRect& d = destination;
  const SDL_Vertex v[4] = {
      {{d.x, d.y}, c, {u0, v0}},
      {{d.x + d.w, d.y}, c, {u1, v0}},
      {{d.x + d.w, d.y + d.h}, c, {u1, v1}},
      {{d.x, d.y + d.h}, c, {u0, v1}},
  };
  add(texture, v, 4, kQuadIndices, 6);
}

void DrawCalls::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                         int indexCount) {
  if (fingerprinting_) {
    mixValue(Call::Geometry);
    mixValue(texture);
    mixValue(count);
    mix(vertices, sizeof(SDL_Vertex) * size_t(count > 0 ? count : 0));
    mixValue(indices ? indexCount : -1);
    if (indices) mix(indices, sizeof(int) * size_t(indexCount > 0 ? indexCount : 0));
    return;
  }
  if (count <= 0) return;
  add(texture, vertices, count, indices, indices ? indexCount : count);
}

bool DrawCalls::coversTarget(const SDL_FRect& rect) const {
  // SDL_RenderClear ignores the clip rectangle, the viewport and the scale, so the drawing must
  // be unclipped, unscaled and into a viewport of the whole target.
  if (!clipKnown_ || clipped_) return false;
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer_)) {
    if (SDL_QueryTexture(target, nullptr, nullptr, &w, &h) != 0) return false;
  } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    return false;
  }
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer_, &viewport);
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  return w > 0 && h > 0 && viewport.x == 0 && viewport.y == 0 && viewport.w == w && viewport.h == h && scaleX == 1.0f &&
         scaleY == 1.0f && rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= float(w) && rect.y + rect.h >= float(h);
}

void DrawCalls::tallyQuads(const SDL_Vertex* vertices, int count, const int* indices, int indexCount) {
  // Triangles in pairs, each pair as the rectangle around its corners.
  for (int first = 0; first < indexCount; first += 6)
    tally_->quads.push_back(around(vertices, count, indices, first, std::min(first + 6, indexCount)));
}

void DrawCalls::add(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount) {
  if (indexCount <= 0) return;
  if (tally_) tallyQuads(vertices, count, indices, indexCount);
  SDL_BlendMode blend = blend_;
  if (texture) SDL_GetTextureBlendMode(texture, &blend);
  // Blended pieces that are wholly see-through leave every pixel as it was.
  if (blend == SDL_BLENDMODE_BLEND &&
      std::all_of(vertices, vertices + count, [](const SDL_Vertex& v) { return v.color.a == 0; }))
    return;
  const SDL_FRect area = around(vertices, count, indices, 0, indexCount);
  if (!texture && (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_NONE) && vertices[0].color.a == 255 &&
      std::all_of(vertices, vertices + count,
                  [&](const SDL_Vertex& v) { return sameColor(v.color, vertices[0].color); }) &&
      coversTarget(area) && tilesBounds(vertices, count, indices, indexCount)) {
    // One opaque colour over the whole target hides everything drawn before it (a scene's
    // background): clearing to it gives the same pixels without shading each one.
    open_ = 0;
    clearTo(vertices[0].color);
    return;
  }
  if (!texture && blend == SDL_BLENDMODE_BLEND &&
      std::all_of(vertices, vertices + count, [](const SDL_Vertex& v) { return v.color.a == 255; }))
    blend = SDL_BLENDMODE_NONE;
  // The latest batch of the texture that nothing drawn since lies over.
  size_t into = open_;
  for (size_t i = open_; i-- > 0;) {
    if (batches_[i].texture == texture && (texture || batches_[i].blend == blend)) {
      into = i;
      break;
    }
    const auto& areas = batches_[i].areas;
    if (std::any_of(areas.begin(), areas.end(), [&](const SDL_FRect& a) { return overlap(a, area); })) break;
  }
  if (into == open_) {
    if (batches_.size() == open_) batches_.emplace_back();
    Batch& fresh = batches_[open_++];
    fresh.texture = texture;
    fresh.blend = blend;
    fresh.vertices.clear();
    fresh.indices.clear();
    fresh.areas.clear();
  }
  Batch& batch = batches_[into];
  const int base = int(batch.vertices.size());
  batch.vertices.insert(batch.vertices.end(), vertices, vertices + count);
  for (int i = 0; i < indexCount; ++i) batch.indices.push_back(base + (indices ? indices[i] : i));
  batch.areas.push_back(area);
}

void DrawCalls::flush() {
  for (size_t i = 0; i < open_; ++i) {
    const Batch& b = batches_[i];
    if (!b.texture && (!blendKnown_ || b.blend != sdlBlend_)) {
      SDL_SetRenderDrawBlendMode(renderer_, b.blend);
      sdlBlend_ = b.blend;
      blendKnown_ = true;
    }
    SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), int(b.vertices.size()), b.indices.data(),
                       int(b.indices.size()));
    if (tally_) ++tally_->drawCalls;
  }
  open_ = 0;
}

}  // namespace engine::sdl
