/*
 * Runs a world on a web page's canvas through SDL. openCanvas() sets up the window, drawer and
 * address opener, warms up the drawing and registers a Render hook that draws, presents and opens
 * the sound after the first frame. With runInBrowser() the browser calls browserFrame() for each
 * animation frame, which feeds input and steps the world. With driveFromLoop() the caller's own
 * loop steps the world, and the hook suspends it until the next animation frame.
 */
#include "engine/backend/web/BrowserWindow.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/InputBridge.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"

// clang-format off
EM_JS(void, vum_open_in_new_tab, (const char* address), {
  window.open(UTF8ToString(address), "_blank", "noopener");
});
// clang-format on

// Suspends the caller's whole stack until the browser's next animation frame (pre.js supplies it
// through WebAssembly.Suspending).
extern "C" void vum_wait_frame(void);

namespace engine::web {

namespace {

// State shared by the browser's callback and the render hook, both of which hold a plain pointer
// to it.
struct BrowserRun {
  World* world = nullptr;
  BrowserOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::FontLibrary> fonts;
  std::unique_ptr<sdl::Renderer> drawer;
  std::shared_ptr<sdl::AudioDevice> audio;
  sdl::InputBridge input;
  sdl::Letterbox box;
  std::chrono::steady_clock::time_point last;
  int presented = 0;
  std::vector<double> drawMillis;
  bool stopped = false;
  bool externalLoop = false;
};

void fail(const std::string& message) {
  Log::error(message);
  std::cerr << "vumplay: " << message << "\n";
}

void stop(BrowserRun& run, const std::string& why) {
  fail(why);
  // The run stays allocated; this flag makes a later browserFrame() call return at once.
  run.stopped = true;
  emscripten_cancel_main_loop();
}

// A frame has 8 ms to draw in.
constexpr double kFrameBudgetMillis = 8;

void reportDrawTime(BrowserRun& run, double began, int decodedBefore) {
  // Waits for the GL commands to complete, so the time covers the drawing itself and not just its
  // submission.
  glFinish();
  const double millis = emscripten_get_now() - began;
  run.drawMillis.push_back(millis);
  const int decoded = vum_pictures_decoded() - decodedBefore;
  if (millis > kFrameBudgetMillis || decoded > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "vumplay: frame %d drawn in %.1f ms (pictures decoded in it: %d)", run.presented,
                  millis, decoded);
    std::cout << line << std::endl;
  }
  // Summaries cover 300 frames each; clearing the list at the end starts the next batch.
  if (run.drawMillis.size() < 300) return;
  auto& t = run.drawMillis;
  std::sort(t.begin(), t.end());
  char line[192];
  // With 300 sorted times, the median is entry 150, the 95th percentile entry 285 and the maximum
  // the last one.
  std::snprintf(line, sizeof line,
                "vumplay: frames %d-%d drawn in %.2f ms (median), %.2f ms (95th percentile), at most %.2f ms",
                run.presented - 299, run.presented, t[t.size() / 2], t[t.size() * 95 / 100], t.back());
  std::cout << line << std::endl;
  t.clear();
}

void browserFrame(void* arg) {
  auto& run = *static_cast<BrowserRun*>(arg);
  if (run.stopped) return;
  World& world = *run.world;
  if (world.hasQuit()) {
    run.stopped = true;
    emscripten_cancel_main_loop();
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) run.input.handle(event, run.box, world);
  const auto now = std::chrono::steady_clock::now();
  // Time spent in a background tab is capped, so returning after 10 s steps the game by 0.25 s;
  // the lower limit keeps each step above zero.
  const double dt = std::clamp(std::chrono::duration<double>(now - run.last).count(), 1e-3, 0.25);
  run.last = now;
  try {
    world.step(dt);
  } catch (const sdl::MissingAsset& e) {
    return stop(run, e.what());
  }
}

// Takes the costs of a scene's first use out of the frames: the pictures the app names are
// decoded and uploaded now (an atlas takes longer to decode than a frame may take), and one frame
// of the loaded scene is drawn off screen, so that the browser's GL builds its programs and the
// first texts are rasterised before the first frame the page shows. Throws MissingAsset.
void prepareDrawing(BrowserRun& run) {
  for (const auto& picture : run.options.pictures) run.drawer->textures().picture(picture);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(run.renderer, &width, &height);
  SDL_Texture* target =
      SDL_CreateTexture(run.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, width, height);
  // The off-screen frame is just a warm-up, so without a target it is skipped and the run goes on.
  if (!target) return;
  SDL_SetRenderTarget(run.renderer, target);
  run.drawer->drawFrame(*run.world);
  SDL_SetRenderTarget(run.renderer, nullptr);
  SDL_DestroyTexture(target);
  // Makes the browser finish the warm-up work here instead of during the first visible frame.
  glFinish();
}

// Returns the prepared run, or null after reporting the error. The world is kept by pointer and
// has to outlive the run.
BrowserRun* openCanvas(World& world, BrowserOptions options, bool externalLoop) {
  // Never freed: the browser keeps calling into it for the page's lifetime.
  auto* run = new BrowserRun;
  run->externalLoop = externalLoop;
  run->world = &world;
  run->options = std::move(options);
  const Vec2 size = run->options.referenceResolution;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    fail(std::string("SDL did not start in the page: ") + SDL_GetError());
    return nullptr;
  }
  run->window = SDL_CreateWindow("vumplay", 0, 0, int(size.x), int(size.y), 0);
  if (run->window) run->renderer = SDL_CreateRenderer(run->window, -1, SDL_RENDERER_ACCELERATED);
  if (!run->renderer) {
    fail(std::string("Could not draw in the page: ") + SDL_GetError());
    return nullptr;
  }
  Camera::setScreenSize({float(int(size.x)), float(int(size.y))});
  // The canvas is created at the frame's own size, so this one fit serves for the whole run.
  run->box = sdl::Letterbox::fit(size, int(size.x), int(size.y));
  try {
    run->fonts = std::make_unique<sdl::FontLibrary>();
    run->drawer = std::make_unique<sdl::Renderer>(run->renderer, *run->fonts);
    run->drawer->clearColor = run->options.clearColor;
    prepareDrawing(*run);
  } catch (const sdl::MissingAsset& e) {
    fail(e.what());
    return nullptr;
  }
  // Reports the address as handled once it has been handed to the browser.
  device::Device::setSystemOpener([](const std::string& address) {
    vum_open_in_new_tab(address.c_str());
    return true;
  });
  device::Device::setOpenMode(device::OpenMode::System);
  SDL_StartTextInput();

  world.addFrameHook(FramePhase::Render, [run] {
    const double began = emscripten_get_now();
    const int decoded = vum_pictures_decoded();
    run->drawer->drawFrame(*run->world);
    SDL_RenderPresent(run->renderer);
    ++run->presented;
    // Measured after presenting, so the figure includes that call.
    if (run->options.reportDrawTimes) reportDrawTime(*run, began, decoded);
    if (run->options.onFramePresented) run->options.onFramePresented(run->presented);
    // The sound device waits for the first presented frame; if it does not open, the mixer's sink
    // is left alone.
    if (run->presented == 1) {
      run->audio = std::make_shared<sdl::AudioDevice>();
      if (run->audio->open(Mixer::kOutputRate))
        Mixer::of(*run->world).setSink(run->audio);
      else
        run->audio.reset();
    }
    if (run->externalLoop) {
      // Blocks inside world.step(), which paces the caller's loop to the display. Nothing polls
      // SDL's queue in this mode, so it is emptied here to keep events from piling up.
      vum_wait_frame();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
  });
  return run;
}

}  // namespace

bool runInBrowser(World& world, BrowserOptions options) {
  BrowserRun* run = openCanvas(world, std::move(options), false);
  if (!run) return false;
  // Set after loading, so the first step does not include the time that took.
  run->last = std::chrono::steady_clock::now();
  // A rate of 0 follows the browser's animation frames, and the last 0 makes the call return at
  // once, so the world must still exist after this function ends.
  emscripten_set_main_loop_arg(browserFrame, run, 0, 0);
  return true;
}

// Registers no main loop: frames are drawn when the caller steps the world.
bool driveFromLoop(World& world, BrowserOptions options) {
  return openCanvas(world, std::move(options), true) != nullptr;
}

}  // namespace engine::web
