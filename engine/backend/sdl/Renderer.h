#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/DrawCalls.h"
#include "engine/canvas/Rect.h"
#include "engine/core/Math.h"

namespace engine {
class World;
class Camera;
}  // namespace engine

namespace engine::canvas {
class Text;
}

namespace engine::sdl {

// Draws a world into the current target of an SDL renderer whose size is the engine's screen
// (Camera::screenSize, origin bottom-left). One frame, back to front:
//
//   1. meshes, in scene order, through the main camera
//   2. toolkit widgets (sprites from atlases, textures, labels) through the camera of the widget
//      event camera (else the main camera), by depth and, at equal depth, in scene order
//   3. particles, in scene order, through the main camera
//   4. canvases by sorting order, each element in tree order (images, plain or sliced by their
//      sprite's borders, with the 2x picture at high density; texts with their markup,
//      the caret of the focused input field, toggles, scrollbar handles), then the lists of
//      open dropdowns over everything
//   5. the cursor image at the mouse when the Cursor asks for a software cursor (the picture
//      its texture's path names, else "Textures/<name>"; the hotspot in pixels from the
//      picture's top-left corner)
//
// Meshes are drawn with their vertex colours and texture coordinates (clamped to 0..1, which is
// all the geometry renderer accepts). Throws MissingAsset for a sprite, atlas or texture that
// is not packaged.
class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, FontLibrary& fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Color clearColor{0, 0, 0, 1};

  void drawFrame(const World& world);
  // What drawFrame would draw, as one number, without drawing: equal numbers, equal pictures
  // (as long as the target and its size stay the same).
  uint64_t fingerprint(const World& world);
  TextureLibrary& textures() { return textures_; }
  // Counts what the frames drawn from now on send to SDL (null: stops counting).
  void tallyInto(DrawCalls::Tally* tally) { calls_.tallyInto(tally); }

 private:
  struct CachedText {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int64_t lastUsed = 0;
  };

  void drawAll(const World& world);
  void drawMeshes(const World& world, const Camera& camera);
  void drawWidgets(const World& world, const Camera& camera);
  void drawParticles(const World& world, const Camera& camera);
  void drawCanvases(const World& world);
  void drawSoftwareCursor();
  // Lays out and draws a text's runs in a screen rectangle, wrapping at spaces; returns where a
  // caret after the last character goes, in the renderer's coordinates.
  SDL_FRect drawText(const canvas::Text& text, const canvas::Rect& rect, float unitScale);
  // One line, vertically centred, left-aligned (with a small inset) or centred.
  void drawLabel(const std::string& text, const canvas::Rect& rect, int pixelSize, Color color, bool centred);
  void fillRect(const canvas::Rect& r, Color c);
  // A sliced sprite: corners at their border's size times the density, edges and centre
  // stretched.
  void drawSliced(SDL_Texture* picture, int width, int height, float scale, const TextureLibrary::Border& border,
                  const canvas::Rect& rect, float density, Color tint);
  void copy(SDL_Texture* texture, const SDL_Rect* source, const canvas::Rect& r, Color tint);
  const CachedText& renderedText(const std::string& text, int pixelSize, bool bold, bool italic, Color color);
  SDL_FRect toSdl(const canvas::Rect& r) const;
  void setClip(const std::optional<canvas::Rect>& clip);
  void dropUnusedTexts();

  SDL_Renderer* renderer_;
  DrawCalls calls_;
  FontLibrary& fonts_;
  TextureLibrary textures_;
  float screenHeight_ = 0;
  double time_ = 0;
  int64_t frame_ = 0;
  std::map<std::string, CachedText> texts_;
};

}  // namespace engine::sdl
