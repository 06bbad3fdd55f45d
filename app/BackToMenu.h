#pragma once

#include "engine/core/Component.h"

namespace app {

// Takes a play scene back to the menu when Escape (Back on Android) is released, or when the
// scene's back button calls Back. The platform's own Home stays without effect.
class BackToMenu : public engine::Component {
 public:
  BackToMenu();
  int menuScene = 1;
  void Back();

 protected:
  void update() override;
};

}  // namespace app
