#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box in its object's local space (so it turns and scales with the object).
// Rays and trigger volumes see it while it is enabled on an object active in the hierarchy.
class BoxCollider : public Component {
 public:
  Vec3 center{};
  Vec3 size{1, 1, 1};

  // Distance along the ray to where it enters the box; negative when the ray misses it or
  // starts inside it.
  float intersect(const Ray& ray) const;
  // The eight corners in world space.
  std::array<Vec3, 8> worldCorners() const;
  // The smallest world-space axis-aligned box around the collider.
  void worldBounds(Vec3& min, Vec3& max) const;

 private:
  // The trigger checks ask for the bounds of every collider each frame, most of which did not
  // move: corners and bounds are kept for the pose and box they were worked out for.
  struct Corners {
    std::array<Vec3, 8> points;
    Vec3 min;
    Vec3 max;
    uint64_t poseSerial = 0;
    Vec3 center;
    Vec3 size;
  };
  const Corners& refreshedCorners() const;

  mutable Corners corners_;
};

}  // namespace engine
