/*
 * Holds the cursor settings in one shared state, which setCursor overwrites, current() exposes by
 * reference and a StaticState reset returns to its defaults.
 */
#include "engine/widgets/Cursor.h"

#include "engine/core/StaticState.h"

namespace engine {
namespace {

Cursor::State& state() {
  static Cursor::State s;
  return s;
}

const bool cursorRegistered = [] {
  StaticState::registerReset([] { state() = Cursor::State{}; });
  return true;
}();

}  // namespace

void Cursor::setCursor(TexturePtr image, Vec2 hotspot, CursorMode mode) {
  State& s = state();
  s.image = std::move(image);
  s.hotspot = hotspot;
  s.mode = mode;
  // Counts calls, so setting the same image again also raises it.
  ++s.changes;
}

const Cursor::State& Cursor::current() { return state(); }

}  // namespace engine
