// One drawn frame of each of the app's scenes at 1280x720, as the window draws it: the scene is
// driven to a busy state by a headless script (the splash over the start scene, the play menu,
// the sound-object scene with a figure playing, the sequencer playing 40 shapes, the log-in panel
// open over the menu), then each iteration draws the frame, reads one pixel back (so a GPU
// renderer has really finished) and presents. Once with the driver's default renderer (Mesa's
// software OpenGL under Xvfb) and once with SDL's software renderer.
//
// The counters: process_ms, the processor time of the whole process per frame (a software
// OpenGL renderer draws on threads of its own, which the benchmark's CPU column leaves out);
// x_ms, the X server's (under xvfb-run only); quads and draw_calls, what one frame sends to SDL;
// minimal_ms and minimal_x_ms, the same for a minimal SDL program drawing as many quads of the
// same sizes from one atlas (bench/MinimalQuads.h); ratio, the app's process and X server time
// over the minimal program's. Run it under xvfb-run -a; without a display it uses SDL's offscreen
// driver. VUM_BENCH_PICTURES=DIR writes each scene's frame there as a PNG, to look at.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/AssetLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/Scenes.h"
#include "bench/DrawFrames.h"
#include "bench/MinimalQuads.h"
#include "bench/ProcessorTime.h"
#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/core/Camera.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "engine/widgets/SpriteWidget.h"
#include "platform/PlatformConfig.h"
#include "platform/VumAppPluginBridge.h"
#include "scenes/sequencer/ModalObject.h"
#include "ui/PanelBase.h"

namespace {

using namespace engine;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 200;

// From the start to the play menu, once the splash is over.
const std::string kToMenu = "wait 6\nexpect-log Scene 1 laid out\n";

// Every note shape of the sidebar onto the timeline, then the playhead started.
std::string allShapesPlaying() {
  const char* shapes[] = {"Circle", "Square", "Triangle", "Star", "Heart", "Diamond", "Moon", "Drop"};
  std::string script = kToMenu + "click Menu/SequencerButton\nwait 1\n";
  for (int i = 0; i < 8; ++i)
    script += std::string("drag Scroll/Sidebar/") + shapes[i] + " " + std::to_string(230 + (i % 4) * 200) + " " +
              std::to_string(i < 4 ? 500 : 300) + "\n";
  return script + "click Buttons/Play\nwait 1\n";
}

void copyLook(const SceneObject& from, SceneObject& into) {
  const auto* look = from.getComponent<SpriteWidget>();
  auto& sprite = into.addComponent<SpriteWidget>();
  sprite.setAtlas(look->atlas());
  sprite.setSpriteName(look->spriteName());
  sprite.setSize(look->width(), look->height());
  sprite.depth = look->depth;
  sprite.color = look->color;
}

// The sidebar holds eight shapes; 32 look-alikes of the placed ones (each shape's sprite and its
// glow) fill the timeline to 40.
void addLookAlikes(World& world) {
  std::vector<const SceneObject*> placed;
  if (auto* timeline = world.find("Timeline"))
    for (const auto& child : timeline->children())
      if (child->getComponent<ModalObject>()) placed.push_back(child.get());
  for (int i = 0; !placed.empty() && i < 32; ++i) {
    const SceneObject& model = *placed[size_t(i) % placed.size()];
    auto& copy = world.create(model.name() + "LookAlike", model.parent());
    const int column = i % 8, row = i / 8;
    copy.transform().setLocalPosition({-400.0f + float(column) * 105, -200.0f + float(row) * 110, 0});
    copy.transform().setLocalScale(model.transform().localScale());
    copyLook(model, copy);
    if (const SceneObject* glow = model.find("Glow")) {
      auto& glowCopy = world.create("Glow", &copy);
      glowCopy.transform().setLocalPosition(glow->transform().localPosition());
      copyLook(*glow, glowCopy);
    }
  }
}

void showLogInPanel(World& world) {
  if (auto* panel = world.findIncludingInactive("Platform/Canvas/LoginPanel"))
    panel->getComponent<Qerto::Framework::UI::PanelBase>()->Show(0);
}

struct SceneSetup {
  const char* name;
  std::string script;
  // What the script cannot do, done after it; then the world runs one more second.
  void (*then)(World&);
};

const SceneSetup kScenes[] = {
    // The start scene under the splash (offline: no server answers).
    {"start", "wait 1\n", nullptr},
    {"menu", kToMenu, nullptr},
    // A figure playing with its particles.
    {"sound objects", kToMenu + "click Menu/SoundObjectsButton\nwait 1\nclick SoundObjects/Drum\nwait 0.3\n", nullptr},
    {"sequencer, 40 shapes", allShapesPlaying(), addLookAlikes},
    {"log-in panel over the menu", kToMenu, showLogInPanel},
};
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

bool runScript(World& world, const std::string& text, std::string& failure) {
  app::Script script;
  std::ostringstream log;
  app::HeadlessRunner runner(world, log, false);
  if (app::HeadlessRunner::parse(text, script) || runner.run(script, false) != 0) {
    failure = "the scene script failed:\n" + log.str();
    return false;
  }
  return true;
}

bool writePicture(SDL_Renderer* renderer, const std::filesystem::path& file) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = surface &&
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0 &&
            IMG_SavePNG(surface, file.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

// Draws the world's frames as the window does and sets the counters of the app's side.
void drawScene(benchmark::State& state, SDL_Renderer* sdlRenderer, World& world, const SceneSetup& scene, pid_t xServer,
               sdl::DrawCalls::Tally& tally) {
  sdl::FontLibrary fonts;
  sdl::Renderer renderer(sdlRenderer, fonts);
  FrameDrawer frame(sdlRenderer, renderer, world, kWidth, kHeight);
  bool picture = false;
  auto drawOne = [&] {
    frame.draw([&] {
      if (const char* folder = std::getenv("VUM_BENCH_PICTURES"); folder && picture)
        writePicture(sdlRenderer, std::filesystem::path(folder) / (std::string(scene.name) + ".png"));
    });
    picture = false;
    benchmark::DoNotOptimize(frame.pixel());
  };
  // The first frames upload pictures and lay out texts.
  for (int i = 0; i < 10; ++i) drawOne();
  picture = true;
  renderer.tallyInto(&tally);
  drawOne();
  renderer.tallyInto(nullptr);

  const double process0 = processor_time::ofThisProcess();
  const double x0 = xServer ? processor_time::ofProcess(xServer) : 0;
  for (auto _ : state) drawOne();
  const double frames = double(state.iterations());
  state.counters["process_ms"] = (processor_time::ofThisProcess() - process0) * 1e3 / frames;
  state.counters["x_ms"] = xServer ? (processor_time::ofProcess(xServer) - x0) * 1e3 / frames : 0;
  state.counters["quads"] = double(tally.quads.size());
  state.counters["draw_calls"] = tally.drawCalls;
}

void sceneFrame(benchmark::State& state) {
  const SceneSetup& scene = kScenes[state.range(0)];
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
  // As the window: smooth scaling, a renderer that can draw into textures. Presents do not wait
  // for the display's refresh here, so that the time column shows what a frame takes.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const Uint32 flags = (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE;
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdlRenderer = SDL_CreateRenderer(window, -1, flags);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer, &info);
  state.SetLabel(std::string(scene.name) + " " + SDL_GetCurrentVideoDriver() + "/" + info.name);
  const pid_t xServer = processor_time::xServerBeside();

  const auto folder = std::filesystem::temp_directory_path() / "vumplay-scene-bench";
  std::filesystem::remove_all(folder);
  StaticState::resetAll();
  configurePlatform(folder);
  sdl::DrawCalls::Tally tally;
  bool drawn = false;
  {
    World world;
    World::setCurrent(&world);
    app::AssetLibrary::verifyCatalog();
    app::scenes::registerAll(world);
    world.loadScene(app::scenes::kStart);
    std::string failure;
    bool ready = runScript(world, scene.script, failure);
    if (ready && scene.then) {
      scene.then(world);
      ready = runScript(world, "wait 1\n", failure);
    }
    if (ready) {
      drawScene(state, sdlRenderer, world, scene, xServer, tally);
      drawn = true;
    } else {
      state.SkipWithError(failure.c_str());
    }
    if (!world.hasQuit()) world.quit();
    World::setCurrent(nullptr);
  }
  StaticState::resetAll();
  storage::Resources::useDefaultRoot();
  std::filesystem::remove_all(folder);
  SDL_DestroyRenderer(sdlRenderer);
  SDL_DestroyWindow(window);

  if (drawn) {
    const auto minimal = minimal_quads::measure(tally.quads, kWidth, kHeight, flags, kFrames, xServer);
    state.counters["minimal_ms"] = minimal.processMs;
    state.counters["minimal_x_ms"] = minimal.xServerMs;
    const double app = state.counters["process_ms"] + state.counters["x_ms"];
    state.counters["ratio"] = app / (minimal.processMs + minimal.xServerMs);
  }
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  // The next scene tries the display again.
  if (offscreen) unsetenv("SDL_VIDEODRIVER");
}
// Arguments: the scene (0 start, 1 menu, 2 sound objects, 3 sequencer, 4 log-in panel over the
// menu); the renderer (0 the driver's default, 1 SDL's software renderer).
BENCHMARK(sceneFrame)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
