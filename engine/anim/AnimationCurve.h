#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

// A value over time given by keyframes. Between two neighbouring keys (p, a) and (q, b) the curve
// is the cubic Hermite segment through them with the keys' tangents; with zero tangents that is
// a + (b - a)(3s^2 - 2s^3), s = (x - p) / (q - p), so each segment eases out of one key and into
// the next. Before the first key the curve holds the first value, after the last key the last.
// An empty curve is 0.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  // Keys with zero tangents from (time, value) pairs.
  static AnimationCurve fromPoints(std::initializer_list<std::pair<float, float>> points);
  // A straight ramp from (t0, v0) to (t1, v1): tangents set to the ramp's slope.
  static AnimationCurve linear(float t0, float v0, float t1, float v1);

  float evaluate(float x) const;

  // Inserts the key in time order (after keys of the same time); returns its index.
  size_t addKey(Keyframe key);
  size_t addKey(float time, float value) { return addKey(Keyframe{time, value}); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  size_t length() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  // Time of the last key (0 for an empty curve).
  float endTime() const;
  float startTime() const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
