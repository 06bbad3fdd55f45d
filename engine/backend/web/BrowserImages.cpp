/*
 * Provides the SDL_image calls on top of stb_image, turning a file into an RGBA surface and
 * counting the loads for frame timing.
 */
#include <stb_image.h>

#include "SDL_image.h"

int IMG_Init(int flags) { return flags & IMG_INIT_PNG; }

void IMG_Quit(void) {}

namespace {
int decodedCount = 0;
}  // namespace

int vum_pictures_decoded(void) { return decodedCount; }

SDL_Surface* IMG_Load(const char* file) {
  int w = 0, h = 0, channels = 0;
  // Counted before decoding, so a failed load counts too.
  ++decodedCount;
  unsigned char* pixels = stbi_load(file, &w, &h, &channels, 4);
  if (!pixels) {
    SDL_SetError("%s", stbi_failure_reason());
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface) {
    // Copied row by row because the surface's pitch may exceed w * 4.
    for (int y = 0; y < h; ++y)
      SDL_memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch, pixels + size_t(y) * w * 4, size_t(w) * 4);
  }
  stbi_image_free(pixels);
  return surface;
}
