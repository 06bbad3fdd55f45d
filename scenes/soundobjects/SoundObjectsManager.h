#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SoundObject;

// Holds the scene's sound objects and shows or hides their record panels together.
class SoundObjectsManager : public engine::Component {
 public:
  // Taken once, when the component first becomes active.
  std::vector<engine::Ref<SoundObject>> soundObjects;

  void EnableRecording();
  void DisableRecording();

 protected:
  void onFirstActivation() override;
};
