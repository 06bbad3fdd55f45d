#include "scenes/sequencer/SoundGlow.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundEmitter.h"
#include "engine/core/SceneObject.h"
#include "scenes/sequencer/ModalObject.h"

void SoundGlow::update() {
  engine::SpriteWidget* g = glow.get();
  if (!g) return;
  const auto* shape = object().getComponent<ModalObject>();
  const auto* emitter = object().getComponent<engine::SoundEmitter>();
  float alpha = 0;
  if (shape && emitter && !shape->inSidebar && emitter->isPlaying() && emitter->clip() &&
      emitter->clip()->length() > 0) {
    const float left = 1 - std::clamp(emitter->time() / emitter->clip()->length(), 0.0f, 1.0f);
    // Bright at the strike, fading with the note; a quick shimmer keeps it alive while it rings.
    alpha = left * (0.8f + 0.2f * std::sin(emitter->time() * 40));
  }
  g->setAlpha(alpha);
}
