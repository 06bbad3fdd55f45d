/*
 * Mirrors the engine's cursor state onto SDL's system cursor. Each update compares a change
 * counter with the last one seen, so calling it repeatedly without a change costs almost nothing.
 */
#include "engine/backend/sdl/WindowCursor.h"

#include "engine/backend/sdl/Assets.h"
#include "engine/widgets/Cursor.h"

namespace engine::sdl {

WindowCursor::~WindowCursor() {
  if (cursor_) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(cursor_);
  }
}

void WindowCursor::update() {
  const Cursor::State& state = Cursor::current();
  if (state.changes == seenChanges_) return;
  seenChanges_ = state.changes;
  SDL_Cursor* previous = cursor_;
  cursor_ = nullptr;
  if (state.image && state.mode == CursorMode::Auto) {
    SDL_Surface* picture =
        loadPackagedSurface(state.image->path.empty() ? "Textures/" + state.image->name : state.image->path);
    cursor_ = SDL_CreateColorCursor(picture, int(state.hotspot.x), int(state.hotspot.y));
    SDL_FreeSurface(picture);
  }
  // Switch to the new cursor, or the default one, before the previous is freed below, so the one
  // in use is never released.
  SDL_SetCursor(cursor_ ? cursor_ : SDL_GetDefaultCursor());
  SDL_ShowCursor(state.image && state.mode == CursorMode::ForceSoftware ? SDL_DISABLE : SDL_ENABLE);
  if (previous) SDL_FreeCursor(previous);
}

}  // namespace engine::sdl
