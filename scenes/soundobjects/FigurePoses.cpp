/*
 * Each step compares the emitter's current clip with the sound object's own and hands the matching
 * frame list to the sprite animation.
 */
#include "scenes/soundobjects/FigurePoses.h"

#include "engine/audio/SoundEmitter.h"
#include "engine/core/SceneObject.h"

void FigurePoses::update() {
  AnimatedSprite* a = animation.get();
  SoundObject* so = soundObject.get();
  const auto* emitter = object().getComponent<engine::SoundEmitter>();
  if (!a || !so || !emitter || !emitter->clip()) return;
  const auto& clip = emitter->clip();
  // The orchestral test comes first, so it wins when both fields hold the same clip.
  const std::vector<int>& wanted = clip == so->orchestralSound ? orchestralFrames
                                   : clip == so->normalSound   ? normalFrames
                                                               : recordedFrames;
  if (!wanted.empty() && a->Frames != wanted) a->Frames = wanted;
}
