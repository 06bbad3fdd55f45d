#pragma once

#include "engine/core/Component.h"
#include "engine/core/Task.h"

// Placed in the platform's start scene: loads the game's first scene as soon as the platform is
// initialized, so no game scene runs before a player is settled and a session is counted.
class NextSceneLoader : public engine::Component {
 public:
  int nextSceneIndex = 1;

 protected:
  void onFirstActivation() override;

 private:
  engine::Task Start();
};
