#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace engine {

class World;

// What lies over the scene can claim the pointer at a screen point: the canvas UI does where one
// of its elements takes the pointer or an open modal panel covers the screen. The consumers of
// the raw pointer below it (toolkit widgets, picking of scene objects) leave a press at a claimed
// point alone, so nothing behind a panel gets a press, release or drag that starts there.
class PointerClaims {
 public:
  using Claimer = std::function<bool(const World& world, Vec2 screen)>;

  // Claimers are code, registered once when their library starts; they are not reset between
  // tests.
  static void add(Claimer claimer);
  static bool claimed(const World& world, Vec2 screen);
};

}  // namespace engine
