/*
 * Steps through Frames by elapsed time and shows the sprite name each index picks. Play and Stop
 * both rewind to the first frame and differ only in _active, which update tests.
 */
#include "scenes/soundobjects/AnimatedSprite.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void AnimatedSprite::onFirstActivation() {
  _uiSprite = engine::Ref<engine::SpriteWidget>(object().getComponent<engine::SpriteWidget>());
  _rate = FPS != 0 ? 1.0f / static_cast<float>(FPS) : 0.0f;
  if (SpriteNames.empty() || Frames.empty() || !framesValid())
    engine::Log::warning("Either SpriteNames or Frames is missing data. The script will not display any animation.");
  if (PlayOnStart) Play();
}

bool AnimatedSprite::framesValid() const {
  for (int f : Frames)
    if (f < 0 || static_cast<size_t>(f) >= SpriteNames.size()) return false;
  return true;
}

bool AnimatedSprite::usable() const {
  return !SpriteNames.empty() && !Frames.empty() && FPS >= 1 && _uiSprite && framesValid();
}

// Neither index is checked here, so callers test usable() first.
void AnimatedSprite::show(int frame) {
  _uiSprite->setSpriteName(SpriteNames[static_cast<size_t>(Frames[static_cast<size_t>(frame)])]);
}

void AnimatedSprite::Play() {
  if (!usable()) return;
  _active = true;
  _position = 0;
  show(0);
}

void AnimatedSprite::Stop() {
  if (!usable()) return;
  _active = false;
  _position = 0;
  show(0);
}

void AnimatedSprite::Pause(bool pause) { _active = pause; }

void AnimatedSprite::update() {
  if (!_active || !usable()) return;
  _delta += static_cast<float>(world().time().deltaTime());
  if (_delta <= _rate) return;
  // Carries the surplus over: at 30 FPS a 0.05 second frame advances one step and keeps about
  // 0.017.
  _delta = _rate > 0 ? _delta - _rate : 0;
  _position += 1;
  if (_position >= static_cast<int>(Frames.size())) {
    _position = 0;
    _active = Loop;
    // Without Loop the last picture stays on show, although _position is already 0.
    if (!Loop) return;
  }
  show(_position);
  if (PixelPerfect) _uiSprite->makePixelPerfect();
}
