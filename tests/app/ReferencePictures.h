#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/sdl/WindowedApp.h"
#include "engine/core/Math.h"
#include "tests/support/OfflineApp.h"

namespace test_pictures {

// The play menu's background, which the window clears to.
inline constexpr engine::Color kMenuBackground{1.0f, 0.92f, 0.70f, 1};

// Whether a window can be opened here, with the system's video driver or else SDL's offscreen or
// dummy one (which the rest of the program then uses).
bool windowsCanOpen();

// The offline app drawn in a window the test opens, one frame per step of its scripts; skipped
// where no window can be opened.
class WindowTest : public testing_support::OfflineAppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window of the given size, silent and opening no addresses, the 1280 x 720 frame scaled
  // whole into it.
  void openWindow(int width = 1280, int height = 720);

  std::unique_ptr<engine::sdl::WindowSession> session;
};

// A PNG as RGBA32; null when it cannot be read.
SDL_Surface* loadRgba(const std::filesystem::path& file);

// The frame against the committed reference: a few pixels may differ (fonts, filtering), not a
// region. VUM_UPDATE_PICTURES=1 writes the references instead.
void expectLikeReference(const std::filesystem::path& shot, const std::string& name);

// A window's picture against the reference frame scaled whole into `frame` (window pixels) with
// smooth filtering, and black bars around it.
void expectWindowShowsReference(const std::filesystem::path& windowShot, const std::string& name, SDL_Rect frame);

}  // namespace test_pictures
