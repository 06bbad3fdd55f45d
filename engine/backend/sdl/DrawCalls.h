#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

// The renderer's SDL drawing calls. While fingerprinting they issue nothing and fold their
// arguments into one number instead, so that a window can tell whether a frame would draw
// exactly what the last drawn one did and leave the screen alone. Textures are told apart by
// address: the renderer frees no texture that the last drawn frame used.
//
// While drawing, copies, filled rectangles and geometry are gathered into batches of one texture
// each (a copy's colour and alpha modulation goes into its vertices), sent to SDL as one
// SDL_RenderGeometry call per batch when the clip rectangle or the blend mode changes, at a
// clear and at flush(). A piece joins an earlier batch of its texture when it overlaps nothing
// drawn after that batch, so that pieces of one atlas or picture drawn between others still go
// out together and every pixel ends up as in drawing order. Untextured pieces that are wholly
// opaque are drawn without blending, which gives the same pixels for less work (a software
// renderer then need not read what lies under them), and one of a single opaque colour whose
// triangles tile the whole target (a scene's background) becomes a clear to that colour, which
// hides everything before it. Blended pieces that are wholly see-through are left out. State SDL
// already has is not set again.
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
  // Forgets the state SDL had: another user of the renderer may have changed it.
  void beginDrawing();
  uint64_t fingerprint() const { return hash_; }

  void blendMode(SDL_BlendMode mode);
  void clip(const SDL_Rect* rect);
  void drawColor(Uint8 r, Uint8 g, Uint8 b, Uint8 a);
  void clear();
  void fillRect(const SDL_FRect& rect);
  void textureMods(SDL_Texture* texture, SDL_Color mod);
  void copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& destination);
  void geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount);
  // Sends the batches to SDL.
  void flush();

 private:
  struct Batch {
    SDL_Texture* texture = nullptr;
    // Of an untextured batch; a texture brings its own.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // The screen rectangle of each piece, to tell what a later piece may be drawn before.
    std::vector<SDL_FRect> areas;
  };

  // Whether `rect` covers every pixel of the current target, drawn into unclipped and unscaled.
  bool coversTarget(const SDL_FRect& rect) const;
  void clearTo(SDL_Color color);
  void add(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices, int indexCount);
  void tallyQuads(const SDL_Vertex* vertices, int count, const int* indices, int indexCount);
  void mix(const void* bytes, size_t size);
  template <class T>
  void mixValue(const T& value) {
    // A texture is mixed in as its address, which identifies it while it lives.
    mix(&value, sizeof value);  // NOLINT(bugprone-sizeof-expression)
  }

  SDL_Renderer* renderer_;
  Tally* tally_ = nullptr;
  bool fingerprinting_ = false;
  uint64_t hash_ = 0;

  // The first `open_` batches wait to be sent; the rest keep their storage for the next ones.
  std::vector<Batch> batches_;
  size_t open_ = 0;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  // What SDL has been told this frame.
  bool blendKnown_ = false;
  SDL_BlendMode sdlBlend_ = SDL_BLENDMODE_NONE;
  bool clipKnown_ = false;
  bool clipped_ = false;
  SDL_Rect clip_{};
  bool clearColorKnown_ = false;
  SDL_Color clearColor_{};
  // The drawing colour of filled rectangles, and each texture's modulation of its copies.
  SDL_Color drawColor_{255, 255, 255, 255};
  std::unordered_map<SDL_Texture*, SDL_Color> mods_;
};

}  // namespace engine::sdl
