#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

class World;

struct RaycastHit {
  Ref<Component> collider;  // the BoxCollider that was hit
  SceneObject* object = nullptr;
  Vec3 point;
  float distance = 0;
  BoxCollider* box() const { return static_cast<BoxCollider*>(collider.get()); }
};

// Queries against the box colliders of a world.
class Physics {
 public:
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  // Every collider the ray enters within the distance, nearest first.
  static std::vector<RaycastHit> raycastAll(World& world, const Ray& ray, float maxDistance = kUnlimited);
  static std::optional<RaycastHit> raycast(World& world, const Ray& ray, float maxDistance = kUnlimited);
  // The ray from the world's main camera through a screen point; none without a main camera.
  static std::optional<RaycastHit> raycastFromMainCamera(World& world, Vec2 screenPoint,
                                                         float maxDistance = kUnlimited);
  // The colliders that take part: enabled, on objects active in the hierarchy, in hierarchy order.
  static std::vector<BoxCollider*> activeColliders(const World& world);
};

}  // namespace engine
