/*
 * Keeps keyframes sorted by time and interpolates between neighbouring ones. Every key enters
 * through addKey, and the binary search in evaluate and the start and end times rely on the order
 * it keeps.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <utility>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
  for (const auto& k : keys) addKey(k);
}

AnimationCurve AnimationCurve::fromPoints(std::initializer_list<std::pair<float, float>> points) {
  AnimationCurve c;
  for (const auto& [t, v] : points) c.addKey(t, v);
  return c;
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time would divide by zero, so the slope is then 0.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

size_t AnimationCurve::addKey(Keyframe key) {
  auto at =
      std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
  return static_cast<size_t>(keys_.insert(at, key) - keys_.begin());
}

float AnimationCurve::startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
float AnimationCurve::endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

float AnimationCurve::evaluate(float x) const {
  if (keys_.empty()) return 0;
  // Past these two exits x lies strictly between the first and last times, so the search below
  // finds a key that has another before it.
  if (x <= keys_.front().time) return keys_.front().value;
  if (x >= keys_.back().time) return keys_.back().value;
  // The first key later than x; x lies in [before.time, after.time).
  auto next = std::upper_bound(keys_.begin(), keys_.end(), x, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  float span = k1.time - k0.time;
  if (span <= 0) return k1.value;
  float s = (x - k0.time) / span;
  float s2 = s * s;
  float s3 = s2 * s;
  // Keys (0, 10) and (2, 20) at x = 0.5 give s = 0.25, a blend of 0.1875 - 0.03125 = 0.15625 and a
  // value of 11.5625.
  float value = k0.value + (k1.value - k0.value) * (3 * s2 - 2 * s3);
  // Tangent terms of the Hermite basis; zero for keys without slopes.
  if (k0.outTangent != 0 || k1.inTangent != 0)
    value += (s3 - 2 * s2 + s) * span * k0.outTangent + (s3 - s2) * span * k1.inTangent;
  return value;
}

}  // namespace engine
