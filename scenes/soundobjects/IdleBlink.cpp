/*
 * Runs a blink clock while the sprite animation is idle and swaps the widget between two of the
 * animation's named frames.
 */
#include "scenes/soundobjects/IdleBlink.h"

#include <cmath>

#include "engine/core/World.h"

void IdleBlink::update() {
  AnimatedSprite* a = animation.get();
  if (!a || !a->_uiSprite || openFrame < 0 || closedFrame < 0) return;
  const auto open = static_cast<size_t>(openFrame), closed = static_cast<size_t>(closedFrame);
  if (open >= a->SpriteNames.size() || closed >= a->SpriteNames.size()) return;
  if (a->_active) return;
  clock_ += world().time().deltaTime();
  // With every 3.5, closedFor 0.15 and phase 1, t reaches 3.35 at clock 2.35, and the eyes stay
  // shut until t wraps at 3.5.
  const double t = std::fmod(clock_ + phase, static_cast<double>(every));
  const std::string& wanted = t >= every - closedFor ? a->SpriteNames[closed] : a->SpriteNames[open];
  engine::SpriteWidget& sprite = *a->_uiSprite;
  if (sprite.spriteName() == wanted) return;
  if (sprite.spriteName() == a->SpriteNames[open] || sprite.spriteName() == a->SpriteNames[closed])
    sprite.setSpriteName(wanted);
}
