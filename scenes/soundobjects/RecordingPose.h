#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "scenes/soundobjects/AnimatedSprite.h"
#include "scenes/soundobjects/SoundObject.h"

// Shows a figure's recording pose while its record task runs. The pose is a sprite of its own,
// outside the animation's frames, so the animation (and whatever reads its frames) is left as it
// is; once the task ends the figure shows the animation's current frame again. Added after the
// figure's animation, so that the pose covers a frame the animation sets in the same step.
class RecordingPose : public engine::Component {
 public:
  engine::Ref<AnimatedSprite> animation;
  engine::Ref<SoundObject> soundObject;
  std::string spriteName;

 protected:
  void update() override;

 private:
  bool shown_ = false;
};
