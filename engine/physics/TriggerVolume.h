#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

// Turns the BoxCollider on its own object into a trigger volume: once per frame, after the
// per-frame steps and before the frame tasks, it compares the colliders overlapping its box with
// those of the previous check and reports the ones that entered and the ones that left, in
// hierarchy order. Boxes overlap when their world-space bounds do (a turned box counts with the
// upright box around it; touching counts). Colliders on its own object are not counted. A
// collider that is destroyed or switched off while inside drops out without a report; switching
// the volume off forgets what was inside, so colliders still there enter again when it comes
// back.
class TriggerVolume : public Component {
 public:
  Event<BoxCollider&> entered;
  Event<BoxCollider&> left;

  // Runs one check now; the frame step calls this.
  void check();
  // What overlapped at the last check.
  std::vector<BoxCollider*> inside() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  int hook_ = 0;
  std::vector<Ref<BoxCollider>> inside_;
};

}  // namespace engine
