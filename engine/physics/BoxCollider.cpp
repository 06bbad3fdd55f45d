/*
 * Intersects rays with a box that turns and scales with its object, and supplies its world-space
 * corners and bounds. intersect() brings the ray into the box's unrotated frame, while
 * worldCorners() and worldBounds() both read the cache that refreshedCorners() renews when the
 * pose or the box has changed.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

float BoxCollider::intersect(const Ray& ray) const {
  const Transform& t = transform();
  const Vec3 s = t.lossyScale();
  const Quat inv = t.rotation().inverse();
  const Vec3 o = inv.rotate(ray.origin - t.position());
  const Vec3 d = inv.rotate(ray.direction);
  // The ray in the box's unscaled space; the parameter stays the world distance.
  const float origin[3] = {o.x, o.y, o.z};
  const float dir[3] = {d.x, d.y, d.z};
  const float scl[3] = {s.x, s.y, s.z};
  const float c[3] = {center.x, center.y, center.z};
  const float half[3] = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  // Each axis narrows the stretch of the ray inside the box. For sides at -1 and 1, an origin of
  // -3 and a direction of 1, the stretch is 2 to 4; once the stretches of the axes no longer meet,
  // the ray misses.
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = (c[axis] - half[axis]) * scl[axis];
    const float hi = (c[axis] + half[axis]) * scl[axis];
    // A negative scale swaps the two sides.
    const float a = std::min(lo, hi);
    const float b = std::max(lo, hi);
    // A ray parallel to these sides never crosses them: it is either between them all along or
    // misses. Dividing here could give NaN.
    if (dir[axis] == 0) {
      if (origin[axis] < a || origin[axis] > b) return -1;
      continue;
    }
    float t1 = (a - origin[axis]) / dir[axis];
    float t2 = (b - origin[axis]) / dir[axis];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  return tmin >= 0 ? tmin : -1;
}

std::array<Vec3, 8> BoxCollider::worldCorners() const { return refreshedCorners().points; }

void BoxCollider::worldBounds(Vec3& min, Vec3& max) const {
  const Corners& c = refreshedCorners();
  min = c.min;
  max = c.max;
}

const BoxCollider::Corners& BoxCollider::refreshedCorners() const {
  const Transform& t = transform();
  const uint64_t serial = t.poseSerial();
  // center and size are public and change without touching the pose serial, so they are compared
  // as well.
  if (corners_.poseSerial == serial && corners_.center == center && corners_.size == size) return corners_;
  std::array<Vec3, 8>& out = corners_.points;
  // The bits of i choose the sides: 5 (binary 101) is +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{center.x + size.x * ((i & 1) ? 0.5f : -0.5f), center.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                     center.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
    out[i] = t.transformPoint(local);
  }
  Vec3 min = out[0];
  Vec3 max = out[0];
  for (const Vec3& p : out) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  corners_.min = min;
  corners_.max = max;
  corners_.poseSerial = serial;
  corners_.center = center;
  corners_.size = size;
  return corners_;
}

}  // namespace engine
