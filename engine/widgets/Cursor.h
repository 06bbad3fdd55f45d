#pragma once

#include "engine/core/Math.h"
#include "engine/widgets/Atlas.h"

namespace engine {

enum class CursorMode { Auto, ForceSoftware };

// The mouse-cursor image. The window backend draws what is set here; none means the system's
// own arrow.
class Cursor {
 public:
  struct State {
    TexturePtr image;
    Vec2 hotspot;
    CursorMode mode = CursorMode::Auto;
    int changes = 0;  // how often it was set
  };

  static void setCursor(TexturePtr image, Vec2 hotspot, CursorMode mode);
  static const State& current();
};

}  // namespace engine
