#include "engine/backend/sdl/DisplayCheck.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace engine::sdl {

std::optional<std::string> displayProblem() {
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return std::nullopt;
  std::optional<std::string> problem;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    problem = SDL_GetError();
  } else {
    // SDL falls back to drawing off the screen by itself when no display answers: a window
    // there would run unseen.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy")
      problem = "only the " + std::string(driver) + " video driver started";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (problem && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    *problem = "neither DISPLAY nor WAYLAND_DISPLAY is set; " + *problem;
  return problem;
}

}  // namespace engine::sdl
