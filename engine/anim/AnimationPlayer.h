#pragma once

#include "engine/core/Component.h"

namespace engine {

// Plays keyframed animation clips. Its behaviour comes with the animation library.
class AnimationPlayer : public Component {};

}  // namespace engine
