/*
 * Keeps a value between 0 and 1, sizes the foreground to it and tells listeners when it changes.
 */
#include "engine/widgets/Slider.h"

#include <cmath>

namespace engine {

void Slider::setValue(float v) {
  if (std::isnan(v)) v = 0;
  v = clamp01(v);
  // Done before the check for a change, so setting the same value again still applies a new
  // foreground or fullWidth.
  if (Widget* fg = foreground.get()) fg->setWidth(static_cast<int>(std::lround(v * fullWidth)));
  if (v == value_) return;
  value_ = v;
  changed(v);
}

}  // namespace engine
