#pragma once

#include "engine/core/Component.h"

namespace engine {

// Plays one sound clip at a time. Its behaviour comes with the audio library.
class SoundEmitter : public Component {};

}  // namespace engine
