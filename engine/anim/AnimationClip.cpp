/*
 * Keeps at most one curve per path and property, in the order they were first set, and derives the
 * clip's length from those curves.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

void AnimationClip::setCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
  for (auto& b : bindings_)
    if (b.path == path && b.property == property) {
      b.curve = std::move(curve);
      return;
    }
  bindings_.push_back({std::move(path), property, std::move(curve)});
}

float AnimationClip::length() const {
  // A negative length_ means that none was set, so an explicit 0 counts.
  if (length_ >= 0) return length_;
  float end = 0;
  for (const auto& b : bindings_) end = std::max(end, b.curve.endTime());
  return end;
}

}  // namespace engine
