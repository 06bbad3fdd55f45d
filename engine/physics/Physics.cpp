/*
 * Answers ray queries by testing every active box collider in turn, without a spatial index.
 * raycastAll() does the work; raycast() takes its first hit, and raycastFromMainCamera() only
 * builds the ray.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

std::vector<BoxCollider*> Physics::activeColliders(const World& world) {
  std::vector<BoxCollider*> out;
  for (auto* c : world.findObjectsOfType<BoxCollider>())
    if (c->enabled()) out.push_back(c);
  return out;
}

std::vector<RaycastHit> Physics::raycastAll(World& world, const Ray& ray, float maxDistance) {
  // With a unit direction the ray parameter is a world distance, comparable with maxDistance.
  Ray r{ray.origin, ray.direction.normalized()};
  std::vector<RaycastHit> hits;
  for (auto* c : activeColliders(world)) {
    const float d = c->intersect(r);
    // Negative means missed or started inside; a hit exactly at maxDistance counts.
    if (d < 0 || d > maxDistance) continue;
    hits.push_back({Ref<Component>(c), &c->object(), r.pointAt(d), d});
  }
  // Stable, so colliders at equal distance stay in hierarchy order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<RaycastHit> Physics::raycast(World& world, const Ray& ray, float maxDistance) {
  auto hits = raycastAll(world, ray, maxDistance);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::optional<RaycastHit> Physics::raycastFromMainCamera(World& world, Vec2 screenPoint, float maxDistance) {
  Camera* cam = Camera::main(world);
  if (!cam) return std::nullopt;
  return raycast(world, cam->screenPointToRay(screenPoint), maxDistance);
}

}  // namespace engine
