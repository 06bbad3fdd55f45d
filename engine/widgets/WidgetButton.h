#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

// A toolkit button: calls its listeners on every "OnClick" notification of its object. Layouts
// bind their operations to it.
class WidgetButton : public Component {
 public:
  WidgetButton() {
    expose("OnClick", [this] { clicked(); });
  }
  Event<> clicked;
};

}  // namespace engine
