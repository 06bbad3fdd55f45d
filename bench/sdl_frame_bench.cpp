// One rendered frame of a busy scene at 1280x720: a 32x32-cell background mesh with vertex
// colours, 40 atlas sprites, 300 particles and a canvas with 30 images and 12 texts with colour
// markup. Measures drawing it as the window does and presenting, with a one-pixel read-back so
// a GPU renderer has really finished; once with the driver's default renderer and once with
// SDL's software renderer. Run it under xvfb-run -a for the software OpenGL of Xvfb; without a
// display it uses SDL's offscreen driver.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/DrawFrames.h"
#include "engine/anim/MeshHolder.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "engine/widgets/SpriteWidget.h"

namespace {

using namespace engine;

// Lays everything out in pixels: an orthographic size of 360 is half the 720-pixel height, so one
// world unit is one pixel and the view spans -640 to 640 by -360 to 360.
void buildScene(World& world) {
  auto& cam = world.create("Camera");
  cam.transform().setLocalPosition({0, 0, -10});
  auto& c = cam.addComponent<Camera>();
  c.isMain = true;
  c.orthographicSize = 360;

  constexpr int kCells = 32;
  std::vector<Vec3> positions;
  std::vector<Color> colors;
  std::vector<Vec2> uv;
  std::vector<int> triangles;
  // Both loops include the end value, since 32 cells need 33 vertices a side: 1,089 vertices for
  // 2,048 triangles.
  for (int y = 0; y <= kCells; ++y)
    for (int x = 0; x <= kCells; ++x) {
      positions.push_back({-640 + 1280.0f * x / kCells, -360 + 720.0f * y / kCells, 0});
      colors.push_back({float(x) / kCells, 0.5f, float(y) / kCells, 1});
      uv.push_back({float(x) / kCells, float(y) / kCells});
    }
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      // The cell's corner with the smallest x and y; a row holds kCells + 1 vertices. Cell x = 1,
      // y = 1 gives i = 34 and the triangles 34, 35, 68 and 34, 68, 67, which share the diagonal.
      const int i = y * (kCells + 1) + x;
      triangles.insert(triangles.end(), {i, i + 1, i + kCells + 2, i, i + kCells + 2, i + kCells + 1});
    }
  auto mesh = std::make_shared<Mesh>("plane");
  mesh->setPositions(positions);
  mesh->setColors(colors);
  mesh->setUv(uv);
  mesh->setTriangles(triangles);
  world.create("Plane").addComponent<MeshHolder>(mesh);

  auto atlas = std::make_shared<Atlas>("Bench", 64, 64);
  atlas->addSprite("a", 32, 32, 0, 0);
  atlas->addSprite("b", 32, 32, 32, 0);
  // The path has to match the picture that renderedFrame writes below its resource root.
  atlas->setTexture(std::make_shared<Texture>(Texture{"Bench", 64, 64, "Atlases/Bench.png"}));
  for (int i = 0; i < 40; ++i) {
    auto& o = world.create("Figure" + std::to_string(i));
    // Four rows of ten: figure 37 is in column 7, row 3, at x = 240, y = 160. Names alternate and
    // depths cycle through 0, 1 and 2, so neighbours differ in both.
    const int column = i % 10, row = i / 10;
    o.transform().setLocalPosition({-600.0f + column * 120, -200.0f + row * 120, 0});
    auto& s = o.addComponent<SpriteWidget>();
    s.setAtlas(atlas);
    s.setSpriteName(i % 2 ? "a" : "b");
    s.setSize(96, 96);
    s.depth = i % 3;
  }

  auto& sparks = world.create("Sparks");
  auto& emitter = sparks.addComponent<ParticleEmitter>();
  // With emission off, particles come only from the emit calls below; no speed and a long lifetime
  // keep the load steady from frame to frame.
  emitter.setEmissionEnabled(false);
  emitter.setStartSpeed(0);
  emitter.setLifetime(1000);
  emitter.setStartSize(8);
  emitter.setStartColor({1, 1, 0.3f, 0.8f});
  emitter.setSpread(1);
  for (int i = 0; i < 300; ++i) {
    const int column = i % 30, row = i / 30;
    // The emitter itself moves before each emission, over a grid of 30 by 10: particle 65 is
    // emitted at x = -335, y = -180.
    sparks.transform().setLocalPosition({-500.0f + column * 33, -300.0f + row * 60, 0});
    emitter.emit(1);
  }

  auto& canvasObject = world.create("Canvas");
  canvasObject.addComponent<canvas::Canvas>();
  for (int i = 0; i < 30; ++i) {
    auto& o = world.create("Panel" + std::to_string(i), &canvasObject);
    const int column = i % 6, row = i / 6;
    // Six columns and five rows of 190 by 120 panels, 20 apart. The last one, i = 29, starts at
    // 1070, 580 and ends at 1260, 700, still inside the 1280x720 screen.
    const float x = 20.0f + column * 210, y = 20.0f + row * 140;
    o.addComponent<canvas::RectTransform>().place({0, 0}, {0, 0}, {x, y}, {x + 190, y + 120}, {0, 0});
    o.addComponent<canvas::Image>().color = {0.9f, 0.9f, 1, 0.7f};
    if (i < 12) {
      auto& t = world.create("Label", &o);
      // Anchored to the panel's opposite corners without offsets, the label fills its panel, whose
      // width makes the text wrap.
      t.addComponent<canvas::RectTransform>().place({0, 0}, {1, 1}, {}, {});
      auto& text = t.addComponent<canvas::Text>();
      text.fontSize = 20;
      text.color = {0.1f, 0.1f, 0.2f, 1};
      text.text = "Panel <color=#FF6600>" + std::to_string(i) + "</color> with <b>bold</b> words that wrap";
    }
  }
}

// Prepares the libraries, the atlas picture and the window once, outside the timed loop, and
// releases them in the reverse order of their creation.
void renderedFrame(benchmark::State& state) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    // The last argument, 1, replaces a driver already named in the environment, so the second
    // attempt really uses another one.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError("no video driver");
      return;
    }
  }
  TTF_Init();
  IMG_Init(IMG_INIT_PNG);
  const auto resources = std::filesystem::temp_directory_path() / "vumplay-sdl-bench";
  std::filesystem::create_directories(resources / "Atlases");
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 40, 200, 90, 255));
  IMG_SavePNG(picture, (resources / "Atlases/Bench.png").c_str());
  SDL_FreeSurface(picture);
  // The picture is on disk before the root changes, ready for when the atlas texture is loaded.
  storage::Resources::setRoot(resources);

  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
  const Uint32 kind = state.range(0) == 1 ? SDL_RENDERER_SOFTWARE : 0;
  // Index -1 takes the first renderer that supports the flags, so argument 0 leaves the choice to
  // SDL while both cases require render targets.
  SDL_Renderer* sdlRenderer = SDL_CreateRenderer(window, -1, kind | SDL_RENDERER_TARGETTEXTURE);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer, &info);
  // The label names the driver and renderer actually obtained, since argument 0 can give different
  // ones on different machines.
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
  {
    // The inner scope destroys the frame drawer, renderer, fonts and world before the SDL renderer
    // they draw with is destroyed and the font library shuts down.
    World world;
    World::setCurrent(&world);
    Camera::setScreenSize({1280, 720});
    buildScene(world);
    sdl::FontLibrary fonts;
    sdl::Renderer renderer(sdlRenderer, fonts);
    FrameDrawer frame(sdlRenderer, renderer, world, 1280, 720);
    for (auto _ : state) {
      frame.draw();
      benchmark::DoNotOptimize(frame.pixel());
    }
    // Cleared while the world still exists, so the current world never refers to a destroyed one.
    World::setCurrent(nullptr);
  }
  storage::Resources::useDefaultRoot();
  SDL_DestroyRenderer(sdlRenderer);
  SDL_DestroyWindow(window);
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
}
// Argument 0: the default renderer of the driver; 1: SDL's software renderer.
BENCHMARK(renderedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
