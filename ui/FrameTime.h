#pragma once

#include <cstdint>

#include "engine/core/World.h"

namespace Qerto::Framework::UI {

// The sum of the frame durations since it was started, in the world's whole nanoseconds, so an
// animation of 0.5 s at 60 frames per second ends on its 30th frame instead of a rounding frame
// later. Comparisons allow the same microsecond the world's waits allow.
class FrameTime {
 public:
  explicit FrameTime(const engine::World& world) : world_(world), start_(world.time().timeNanoseconds()) {}

  double seconds() const { return (world_.time().timeNanoseconds() - start_) / 1e9; }
  // t < limit, allowing for rounding.
  static bool before(double t, double limit) { return t + kTolerance < limit; }
  // t <= limit, allowing for rounding.
  static bool atMost(double t, double limit) { return t <= limit + kTolerance; }

 private:
  static constexpr double kTolerance = 1e-6;
  const engine::World& world_;
  int64_t start_;
};

}  // namespace Qerto::Framework::UI
