#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "scenes/soundobjects/AnimatedSprite.h"
#include "scenes/soundobjects/SoundObject.h"

// Gives a figure's sprite animation the frames of the sound it plays: it sings to its normal
// sound, strikes its own pose to the orchestral one, and does both to the recorded clip. Every
// list has the same length and starts on the idle frame, where the figure rests when it stops.
class FigurePoses : public engine::Component {
 public:
  engine::Ref<AnimatedSprite> animation;
  engine::Ref<SoundObject> soundObject;
  std::vector<int> normalFrames;
  std::vector<int> orchestralFrames;
  std::vector<int> recordedFrames;

 protected:
  void update() override;
};
