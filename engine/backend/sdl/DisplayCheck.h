#pragma once

#include <optional>
#include <string>

namespace engine::sdl {

// Why the system's video driver cannot start (no display), or nothing when it can. A driver
// chosen in SDL_VIDEODRIVER is taken as the caller's choice and not tried here.
std::optional<std::string> displayProblem();

}  // namespace engine::sdl
