#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "scenes/soundobjects/AnimatedSprite.h"

// Lets an idle figure blink now and then: while its sprite animation is not running, the blink
// frame shows for a moment every few seconds. It only swaps the open-eyed frame for the blink
// frame, so it never covers a frame the animation left.
class IdleBlink : public engine::Component {
 public:
  engine::Ref<AnimatedSprite> animation;
  // Indices into the animation's SpriteNames.
  int openFrame = 0;
  int closedFrame = 1;
  float every = 3.5f;
  float closedFor = 0.15f;
  // Seconds into the first cycle, so that neighbours do not blink together.
  float phase = 0;

 protected:
  void update() override;

 private:
  double clock_ = 0;
};
