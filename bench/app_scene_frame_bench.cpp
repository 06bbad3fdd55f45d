// One rendered frame of each of the app's scenes at 1280x720, as the window draws it: the scene
// is driven to a busy state by a headless script (the splash over the start scene, the play
// menu, the sound-object scene with a figure playing, the sequencer playing three shapes), then
// each iteration draws the frame into the frame texture, copies it to the window, reads one pixel
// back (so a GPU renderer has really finished) and presents. Once with the driver's default
// renderer (Mesa's software OpenGL under Xvfb) and once with SDL's software renderer. Run it
// under xvfb-run -a; without a display it uses SDL's offscreen driver.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/AssetLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/Scenes.h"
#include "bench/DrawFrames.h"
#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Camera.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"

namespace {

using namespace engine;

const char* const kSceneScripts[] = {
    // 0: the start scene under the splash (offline: no server answers).
    "wait 1\n",
    // 1: the play menu.
    "scene 1\nwait 1\n",
    // 2: the sound-object scene, a figure playing with its particles.
    "scene 2\nwait 1\nclick SoundObjects/Drum\nwait 0.3\n",
    // 3: the sequencer playing three shapes on the timeline.
    "scene 3\nwait 1\ndrag Scroll/Sidebar/Circle 300 400\ndrag Scroll/Sidebar/Star 560 300\n"
    "drag Scroll/Sidebar/Heart 800 500\nclick Buttons/Play\nwait 1\n",
};
const char* const kSceneNames[] = {"start", "menu", "sound objects", "sequencer"};

void configurePlatform(const std::filesystem::path& folder) {
  storage::Resources::setRoot(VUM_APP_RESOURCES);
  storage::DataFolder::setPath(folder / "data");
  VumAppPluginBridge::setSessionFile(folder / "active-session");
  Qerto::Framework::Managers::PlatformConfig config;
  config.developmentURL = "https://127.0.0.1:1/wsmobile/v1";
  config.productionURL = config.developmentURL;
  config.siteURL = "http://127.0.0.1:1";
  config.appToken = std::string(40, 'a');
  config.gameID = 1;
  config.debug = false;
  Qerto::Framework::Managers::PlatformConfig::setCurrent(config);
}

void sceneFrame(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  const bool software = state.range(1) == 1;
  bool offscreen = false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video (%s); this run draws with the offscreen driver\n", SDL_GetError());
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    offscreen = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError("no video driver");
      return;
    }
  }
  TTF_Init();
  IMG_Init(IMG_INIT_PNG);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdlRenderer =
      SDL_CreateRenderer(window, -1, (software ? SDL_RENDERER_SOFTWARE : 0) | SDL_RENDERER_TARGETTEXTURE);
  SDL_Texture* frame = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 1280, 720);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer, &info);
  state.SetLabel(std::string(kSceneNames[scene]) + " " + SDL_GetCurrentVideoDriver() + "/" + info.name);

  const auto folder = std::filesystem::temp_directory_path() / "vumplay-scene-bench";
  std::filesystem::remove_all(folder);
  StaticState::resetAll();
  configurePlatform(folder);
  {
    World world;
    World::setCurrent(&world);
    app::AssetLibrary::verifyCatalog();
    app::scenes::registerAll(world);
    world.loadScene(app::scenes::kStart);
    app::Script script;
    std::ostringstream log;
    app::HeadlessRunner runner(world, log, false);
    if (app::HeadlessRunner::parse(kSceneScripts[scene], script) || runner.run(script, false) != 0) {
      state.SkipWithError(("the scene script failed:\n" + log.str()).c_str());
    } else {
      drawFrames(state, sdlRenderer, frame, world);
    }
    if (!world.hasQuit()) world.quit();
    World::setCurrent(nullptr);
  }
  StaticState::resetAll();
  storage::Resources::useDefaultRoot();
  std::filesystem::remove_all(folder);
  SDL_DestroyTexture(frame);
  SDL_DestroyRenderer(sdlRenderer);
  SDL_DestroyWindow(window);
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  // The next scene tries the display again.
  if (offscreen) unsetenv("SDL_VIDEODRIVER");
}
// Arguments: the scene (0 start, 1 menu, 2 sound objects, 3 sequencer); the renderer (0 the
// driver's default, 1 SDL's software renderer).
BENCHMARK(sceneFrame)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
