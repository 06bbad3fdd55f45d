#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Groups the widgets below it; its alpha multiplies theirs.
class WidgetPanel : public Component {
 public:
  float alpha() const { return alpha_; }
  void setAlpha(float a) { alpha_ = clamp01(a); }
  // Its own alpha times that of the panels above it.
  float finalAlpha() const;

 private:
  float alpha_ = 1;
};

}  // namespace engine
