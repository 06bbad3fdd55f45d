#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/Slider.h"

class SoundObject;

// A sound object's record panel: a record button and a time slider. It sits two levels below
// its sound object's scene object.
class RecPanel : public engine::Component {
 public:
  RecPanel();

  engine::Ref<engine::Slider> timeSlider;
  engine::Ref<SoundObject> soundObject;

  void Record();

 protected:
  void onFirstActivation() override;

 private:
  SoundObject* findSoundObject() const;
};
