#pragma once

#include "engine/audio/SoundEmitter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Qerto::Framework::UI {

// The sound emitter of a component's own scene object, added there if missing, cached in the
// given handle after the first use.
engine::SoundEmitter& cachedAudioSourceOf(engine::Component& owner, engine::Ref<engine::SoundEmitter>& cache);

}  // namespace Qerto::Framework::UI
