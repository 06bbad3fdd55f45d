/*
 * Overrides the figure's sprite while SoundObject::recording is set and undoes it afterwards.
 */
#include "scenes/soundobjects/RecordingPose.h"

void RecordingPose::update() {
  AnimatedSprite* a = animation.get();
  SoundObject* so = soundObject.get();
  if (!a || !so || !a->_uiSprite || spriteName.empty()) return;
  engine::SpriteWidget& sprite = *a->_uiSprite;
  if (so->recording) {
    if (sprite.spriteName() != spriteName) sprite.setSpriteName(spriteName);
    shown_ = true;
    return;
  }
  // shown_ makes the restore below run once, in the first step after recording ends.
  if (!shown_) return;
  shown_ = false;
  if (sprite.spriteName() != spriteName || a->Frames.empty()) return;
  // A negative position casts to a huge size, so like one past the end it falls back to entry 0.
  const size_t at = static_cast<size_t>(a->_position) < a->Frames.size() ? static_cast<size_t>(a->_position) : 0;
  const int frame = a->Frames[at];
  if (frame >= 0 && static_cast<size_t>(frame) < a->SpriteNames.size()) sprite.setSpriteName(a->SpriteNames[frame]);
}
