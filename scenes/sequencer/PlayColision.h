#pragma once

#include "engine/core/Component.h"
#include "engine/physics/BoxCollider.h"

// The playhead's trigger: plays every timeline shape it reaches and lets it wiggle.
class PlayColision : public engine::Component {
 public:
  void OnTriggerEnter(engine::BoxCollider& other);
  void OnTriggerExit(engine::BoxCollider& other);

 protected:
  void onCreate() override;
  void onEnable() override;

 private:
  void listen();
  bool listening_ = false;
};
