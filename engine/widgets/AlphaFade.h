#pragma once

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

// Fades the alpha of the widget (or else the panel) on its object from one value to another
// over a time of game seconds, once per frame while the object is active, then stops.
class AlphaFade : public Component {
 public:
  static constexpr float kDefaultDuration = 0.5f;

  // Starts (or restarts) the fade on the object, adding the component where needed.
  static AlphaFade& begin(SceneObject& object, float duration, float from, float to);
  // From the alpha it has now.
  static AlphaFade& begin(SceneObject& object, float duration, float to);
  // The alpha of the widget or panel on the object; 1 when it has neither.
  static float currentAlpha(const SceneObject& object);

  float from = 1;
  float to = 1;
  float duration = kDefaultDuration;
  bool running() const { return running_; }
  double elapsed() const { return elapsed_; }

 protected:
  void update() override;

 private:
  void apply(float alpha);

  double elapsed_ = 0;
  bool running_ = false;
};

}  // namespace engine
