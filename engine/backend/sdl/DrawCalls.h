#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

// The renderer's SDL drawing calls. While fingerprinting they issue nothing and fold their
// arguments into one number instead, so that a window can tell whether a frame would draw
// exactly what the last drawn one did and leave the screen alone. Textures are told apart by
// address: the renderer frees no texture that the last drawn frame used.
class DrawCalls {
 public:
  explicit DrawCalls(SDL_Renderer* renderer) : renderer_(renderer) {}

  // What a drawn frame sent to SDL, for measuring: its drawing calls (clears included) and the
  // screen rectangle of each quad it drew (a copy or a filled rectangle is one; geometry counts
  // its triangles in pairs, each pair as the rectangle around it).
  struct Tally {
    int drawCalls = 0;
    std::vector<SDL_FRect> quads;
  };
  // Counts the calls of the frames drawn from now on into `tally` (null: stops counting).
  void tallyInto(Tally* tally) { tally_ = tally; }

  void beginFingerprint();
  void beginDrawing() { fingerprinting_ = false; }
  uint64_t fingerprint() const { return hash_; }

  void blendMode(SDL_BlendMode mode);
  void clip(const SDL_Rect* rect);
  void drawColor(Uint8 r, Uint8 g, Uint8 b, Uint8 a);
  void clear();
  void fillRect(const SDL_FRect& rect);
  void textureMods(SDL_Texture* texture, SDL_Color mod);
  void copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& destination);
  void geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount);

 private:
  void mix(const void* bytes, size_t size);
  template <class T>
  void mixValue(const T& value) {
    // A texture is mixed in as its address, which identifies it while it lives.
    mix(&value, sizeof value);  // NOLINT(bugprone-sizeof-expression)
  }

  void countQuad(const SDL_FRect& quad);

  SDL_Renderer* renderer_;
  Tally* tally_ = nullptr;
  bool fingerprinting_ = false;
  uint64_t hash_ = 0;
};

}  // namespace engine::sdl
