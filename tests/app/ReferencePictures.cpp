/*
 * Judges pictures the app draws against stored PNG references and prepares the window tests that
 * take such pictures. Both comparisons load their files through loadRgba, which gives the four
 * bytes per pixel that pixel() relies on, and count pixels whose strongest colour difference
 * passes kChannelTolerance. expectLikeReference compares pixel by pixel, while
 * expectWindowShowsReference maps each window pixel inside the frame back into the reference and
 * reads it with sample(). WindowTest asks windowsCanOpen() before its base fixture is set up, so a
 * machine without video skips.
 */
#include "tests/app/ReferencePictures.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Layout.h"

namespace test_pictures {

namespace {

// Rows are stepped by pitch, since a surface may pad them. There is no bounds check, so x and y
// must lie inside the surface.
const Uint8* pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + static_cast<ptrdiff_t>(x) * 4;
}

// The largest difference of a colour channel that counts a pixel as differing.
constexpr int kChannelTolerance = 48;

std::filesystem::path referenceOf(const std::string& name) {
  return std::filesystem::path(VUM_APP_REFERENCE_PICTURES) / (name + ".png");
}

// The reference's colour channel at a point between its pixel centres, as linear filtering reads it.
double sample(const SDL_Surface* s, double x, double y, int channel) {
  // Edge pixels of an enlarged frame map slightly outside the reference, for example to -0.25 at
  // double size, and take the edge colour.
  x = std::clamp(x, 0.0, double(s->w - 1));
  y = std::clamp(y, 0.0, double(s->h - 1));
  const int x0 = int(x), y0 = int(y);
  // In the last column or row the neighbour is the pixel itself, so nothing beyond the edge is
  // read.
  const int x1 = std::min(x0 + 1, s->w - 1), y1 = std::min(y0 + 1, s->h - 1);
  const double fx = x - x0, fy = y - y0;
  const double top = pixel(s, x0, y0)[channel] * (1 - fx) + pixel(s, x1, y0)[channel] * fx;
  const double bottom = pixel(s, x0, y1)[channel] * (1 - fx) + pixel(s, x1, y1)[channel] * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace

bool windowsCanOpen() {
  // The probe runs once per process and later calls return the stored answer.
  static const bool available = [] {
    for (const char* driver : {static_cast<const char*>(nullptr), "offscreen", "dummy"}) {
      // The null entry tries the environment as it stands. The later ones overwrite the variable,
      // and the value that worked stays set for the SDL starts that follow.
      if (driver) SDL_setenv("SDL_VIDEODRIVER", driver, 1);
      if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Quit();
        return true;
      }
    }
    return false;
  }();
  return available;
}

void WindowTest::SetUp() {
  // The skip returns at once, so neither the base set-up nor the test body runs. GoogleTest still
  // calls TearDown, with session null.
  if (!windowsCanOpen()) GTEST_SKIP() << "No video driver (system, offscreen, dummy) can be opened here";
  OfflineAppTest::SetUp();
}

void WindowTest::TearDown() {
  // The session was built over `world`, so it ends before the base fixture is torn down.
  session.reset();
  OfflineAppTest::TearDown();
}

void WindowTest::openWindow(int width, int height) {
  engine::sdl::WindowOptions options;
  options.referenceResolution = app::layout::kReferenceResolution;
  options.windowWidth = width;
  options.windowHeight = height;
  options.clearColor = kMenuBackground;
  options.sound = false;
  options.openAddresses = false;
  session = std::make_unique<engine::sdl::WindowSession>(world, options);
  ASSERT_EQ(session->openResult(), 0);
}

SDL_Surface* loadRgba(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return nullptr;
  // The conversion makes a new surface, so the loaded one is freed whether or not it succeeds. The
  // caller owns and frees the result.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return s;
}

void expectLikeReference(const std::filesystem::path& shot, const std::string& name) {
  const auto reference = referenceOf(name);
  // Being set is enough, whatever the value, and nothing is compared in that run.
  if (std::getenv("VUM_UPDATE_PICTURES")) {
    std::filesystem::create_directories(reference.parent_path());
    std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  SDL_Surface* a = loadRgba(shot);
  SDL_Surface* b = loadRgba(reference);
  // Sizes must match first, because the loop reads both surfaces at the same coordinates.
  if (a && b && a->w == b->w && a->h == b->h) {
    long differing = 0;
    for (int y = 0; y < a->h; ++y)
      for (int x = 0; x < a->w; ++x) {
        int most = 0;
        // Channels 0 to 2 are red, green and blue; alpha is left out.
        for (int i = 0; i < 3; ++i) most = std::max(most, std::abs(pixel(a, x, y)[i] - pixel(b, x, y)[i]));
        if (most > kChannelTolerance) ++differing;
      }
    // At 1280 x 720 the limit is 921600 / 2000 = 460, so 459 differing pixels still pass.
    EXPECT_LT(differing, a->w * a->h / 2000) << name << ": " << differing << " pixels differ from " << reference;
  } else {
    ADD_FAILURE() << name << ": "
                  << (!a   ? "no picture " + shot.string()
                      : !b ? "no reference " + reference.string()
                           : "the size differs from " + reference.string());
  }
  if (a) SDL_FreeSurface(a);
  if (b) SDL_FreeSurface(b);
}

void expectWindowShowsReference(const std::filesystem::path& windowShot, const std::string& name, SDL_Rect frame) {
  SDL_Surface* a = loadRgba(windowShot);
  SDL_Surface* b = loadRgba(referenceOf(name));
  if (!a || !b) {
    ADD_FAILURE() << name << ": no picture " << (a ? referenceOf(name) : windowShot);
    if (a) SDL_FreeSurface(a);
    if (b) SDL_FreeSurface(b);
    return;
  }
  long differing = 0, barPixels = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const Uint8* p = pixel(a, x, y);
      const bool inFrame = x >= frame.x && x < frame.x + frame.w && y >= frame.y && y < frame.y + frame.h;
      int most = 0;
      if (!inFrame) {
        // Outside the frame a pixel counts as black while its brightest channel is at most 48.
        most = std::max({int(p[0]), int(p[1]), int(p[2])});
        if (most > kChannelTolerance) ++barPixels;
        continue;
      }
      // Pixel centres are mapped, not corners. With a 2560 wide frame at x = 0 and a 1280 wide
      // reference, window pixel 0 gives 0.5 * 1280 / 2560 - 0.5 = -0.25 and pixel 1 gives 0.25.
      const double u = (x + 0.5 - frame.x) * b->w / frame.w - 0.5;
      const double v = (y + 0.5 - frame.y) * b->h / frame.h - 0.5;
      for (int i = 0; i < 3; ++i) most = std::max(most, int(std::lround(std::abs(p[i] - sample(b, u, v, i)))));
      if (most > kChannelTolerance) ++differing;
    }
  EXPECT_EQ(barPixels, 0) << name << ": the bars around the frame are not black in " << windowShot;
  // The limit follows the frame's area and leaves the bars out: a 1024 x 576 frame allows fewer
  // than 294 differing pixels.
  EXPECT_LT(differing, long(frame.w) * frame.h / 2000)
      << name << ": " << differing << " pixels of the scaled frame differ from the reference in " << windowShot;
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

}  // namespace test_pictures
