/*
 * Draws a world at a fixed size and puts it in the window, or saves either picture as PNG. A frame
 * normally goes into an offscreen texture and is then scaled into the letterbox's rectangle. The
 * methods that draw end with the window as render target, which the size queries and pixel reads
 * rely on.
 */
#include "engine/backend/sdl/WindowFrame.h"

#include <SDL_image.h>

#include "engine/backend/sdl/Renderer.h"

namespace engine::sdl {

namespace {

// The renderer's current target, w x h pixels, as a PNG.
bool writeTarget(SDL_Renderer* renderer, int w, int h, const std::filesystem::path& file) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
  std::error_code ec;
  // The error code keeps this from throwing; if the folder can't be made, the save below fails and
  // the result is false.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  ok = ok && IMG_SavePNG(surface, file.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace

WindowFrame::WindowFrame(SDL_Renderer* renderer, int width, int height)
    : renderer_(renderer),
      width_(width),
      height_(height),
      texture_(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height)) {}

WindowFrame::~WindowFrame() {
  if (texture_) SDL_DestroyTexture(texture_);
}

// True when the frame maps to the output pixel for pixel: a 1280x720 frame at 0,0 in a 1280x720
// output passes, but a 1280x800 output does not, as it needs bars.
bool WindowFrame::fillsOutput(const Letterbox& box) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect& d = box.destination;
  return d.x == 0 && d.y == 0 && d.w == width_ && d.h == height_ && w == width_ && h == height_;
}

void WindowFrame::draw(Renderer& renderer, const World& world, const Letterbox& box) {
  if (fillsOutput(box)) {
    // Without scaling or bars the texture and its copy can be skipped.
    SDL_SetRenderTarget(renderer_, nullptr);
    renderer.drawFrame(world);
    return;
  }
  SDL_SetRenderTarget(renderer_, texture_);
  renderer.drawFrame(world);
  SDL_SetRenderTarget(renderer_, nullptr);
  // Clearing to black paints the bars that the copy leaves uncovered.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &box.destination);
}

bool WindowFrame::writeFrame(Renderer& renderer, const World& world, const std::filesystem::path& file) {
  SDL_SetRenderTarget(renderer_, texture_);
  renderer.drawFrame(world);
  const bool ok = writeTarget(renderer_, width_, height_, file);
  SDL_SetRenderTarget(renderer_, nullptr);
  return ok;
}

bool WindowFrame::writeWindow(Renderer& renderer, const World& world, const Letterbox& box,
                              const std::filesystem::path& file) {
  // Drawn afresh and read back before any present, since the back buffer's content is undefined
  // after one. The size is the output's, so bars are included.
  draw(renderer, world, box);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return writeTarget(renderer_, w, h, file);
}

}  // namespace engine::sdl
