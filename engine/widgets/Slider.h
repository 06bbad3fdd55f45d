#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A value from 0 to 1, shown by a foreground widget whose width follows the value.
class Slider : public Component {
 public:
  // The filled part; its width is the value times fullWidth.
  Ref<Widget> foreground;
  int fullWidth = 100;
  Event<float> changed;

  float value() const { return value_; }
  // Clamped to [0, 1]; listeners hear of a change only.
  void setValue(float v);

 private:
  float value_ = 1;
};

}  // namespace engine
