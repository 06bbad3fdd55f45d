// The sequencer scene under its heaviest ordinary load: 40 note shapes on the timeline and the
// playhead sweeping it again and again, so shapes keep being reached, sounding and wiggling.
// Reports the cost of one frame: per-frame steps (volume from height, wiggle with the loudness
// measure), the playhead's trigger check, the play task and the mix; run with 10 and with 40
// shapes, the second run also gives how much a frame grows per shape (growth_us_per_shape).

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/widgets/DragWidget.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "scenes/sequencer/ModalObject.h"
#include "scenes/sequencer/ModalObjectManager.h"
#include "scenes/sequencer/PlayColision.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Microseconds of processor time per frame of the runs so far, by number of shapes.
std::map<int, double> frameMicros;

void sequencerFrame(benchmark::State& state) {
  const int shapeCount = static_cast<int>(state.range(0));
  engine::World world;
  engine::World::setCurrent(&world);
  engine::Camera::setScreenSize({1200, 600});
  auto& camObject = world.create("UICamera");
  camObject.transform().setLocalPosition({0, 0, -100});
  camObject.addComponent<engine::Camera>().orthographicSize = 300;
  camObject.addComponent<engine::WidgetEventCamera>();

  auto& timeline = world.create("Timeline");
  auto& sidebar = world.create("Sidebar");
  sidebar.transform().setLocalPosition({480, 280, 0});
  sidebar.addComponent<engine::Table>();

  auto& m = world.create("Sequencer");
  m.setActive(false);
  auto& manager = m.addComponent<ModalObjectManager>();
  manager.table = engine::Ref<engine::Table>(sidebar.getComponent<engine::Table>());
  manager.target = engine::Ref<engine::SceneObject>(&world.create("Target", &timeline));
  auto& playhead = world.create("Playhead", &timeline);
  playhead.addComponent<engine::SpriteWidget>().setSize(4, 600);
  playhead.addComponent<engine::BoxCollider>().size = {4, 600, 1000};
  playhead.addComponent<PlayColision>();
  manager.playheadSprite = engine::Ref<engine::SpriteWidget>(playhead.getComponent<engine::SpriteWidget>());
  m.setActive(true);

  std::vector<ModalObject*> shapes;
  for (int i = 0; i < shapeCount; ++i) {
    const std::string name = "shape" + std::to_string(i);
    auto& o = world.create(name, &sidebar);
    o.setActive(false);
    o.setTag("sound");
    auto atlas = std::make_shared<engine::Atlas>("shapes", 512, 512);
    for (const char* suffix : {"_n", "_a", "_g", "_c", "_l"}) atlas->addSprite(name + suffix, 80, 80);
    auto& sprite = o.addComponent<engine::SpriteWidget>();
    sprite.setAtlas(atlas);
    sprite.setSpriteName(name + "_n");
    sprite.receivesInput = true;
    o.addComponent<engine::BoxCollider>().size = {80, 80, 1};
    o.addComponent<engine::SoundEmitter>();
    o.addComponent<engine::DragWidget>();
    auto& mo = o.addComponent<ModalObject>();
    for (size_t c = 0; c < 5; ++c)
      mo.audioClips[c] = engine::SoundClip::sine(name + std::to_string(c), 220.0 + 20 * i, 0.3, 0.6);
    o.setActive(true);
    shapes.push_back(&mo);
  }
  world.step(kFrame);
  for (int i = 0; i < shapeCount; ++i) {
    ModalObject& mo = *shapes[static_cast<size_t>(i)];
    mo.object().setParent(&timeline);
    mo.transform().setLocalPosition({-460.0f + 20.0f * i, -250.0f + 12.0f * i, 0});
    mo.inSidebar = false;
    manager.AddToPlayList(&mo);
  }
  // One tap makes the widget camera the last event camera, so volumes follow the shapes' height.
  engine::Input::queueMouseMove({600 - 460, 300 - 250});
  engine::Input::queueMouseButton(0, true);
  world.step(kFrame);
  engine::Input::queueMouseButton(0, false);
  world.step(kFrame);

  std::vector<engine::SoundEmitter*> emitters;
  for (auto* mo : shapes) emitters.push_back(mo->object().getComponent<engine::SoundEmitter>());
  manager.Play();
  int64_t soundingFrames = 0;
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    if (!manager.IsPlaying()) manager.Play();
    world.step(kFrame);
    for (auto* e : emitters) soundingFrames += e->isPlaying();
  }
  const double micros =
      1e6 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
  // How many shapes sound in an average frame, to show the load is real.
  state.counters["sounding_per_frame"] =
      benchmark::Counter(static_cast<double>(soundingFrames), benchmark::Counter::kAvgIterations);
  if (!frameMicros.empty() && frameMicros.begin()->first < shapeCount) {
    const auto [fewer, fewerMicros] = *frameMicros.begin();
    state.counters["growth_us_per_shape"] = (micros - fewerMicros) / (shapeCount - fewer);
  }
  frameMicros[shapeCount] = micros;
  engine::World::setCurrent(nullptr);
}

}  // namespace

BENCHMARK(sequencerFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);
