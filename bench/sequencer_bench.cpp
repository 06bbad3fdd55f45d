// The sequencer scene under its heaviest ordinary load: note shapes on the timeline and the
// playhead sweeping it, so shapes keep being reached, sounding and wiggling. A frame runs the
// per-frame steps (volume from height, wiggle with the loudness measure), the playhead's trigger
// check, the play task and the mix.
//
// sequencerFrame/N: the processor time of a frame with N shapes, sweep after sweep.
// sequencerGrowth: how much a frame grows per shape (growth_us_per_shape), from 10 to 40 shapes.
// The machine's load comes and goes, so it times one whole sweep of each in turn, each on a new
// scene after a sweep to warm up, many times over, and gives the medians; growth_iqr_us is the
// spread of the middle half of the rounds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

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
constexpr int kFewShapes = 10;
constexpr int kManyShapes = 40;
constexpr int kRounds = 25;

// The five clips of shape i, made once: sine tones take longer to make than a sweep takes to run.
const std::array<engine::SoundClipPtr, 5>& clipsOf(int i) {
  static std::vector<std::array<engine::SoundClipPtr, 5>> made;
  while (static_cast<int>(made.size()) <= i) {
    const int k = static_cast<int>(made.size());
    std::array<engine::SoundClipPtr, 5> clips;
    for (size_t c = 0; c < clips.size(); ++c)
      clips[c] = engine::SoundClip::sine("shape" + std::to_string(k) + std::to_string(c), 220.0 + 20 * k, 0.3, 0.6);
    made.push_back(std::move(clips));
  }
  return made[static_cast<size_t>(i)];
}

// A sequencer with its shapes placed on the timeline, one above the other from left to right,
// and the widget camera made the last event camera so that volumes follow the shapes' height.
class Sequencer {
 public:
  explicit Sequencer(int shapeCount) {
    engine::World::setCurrent(&world_);
    engine::Camera::setScreenSize({1200, 600});
    auto& camObject = world_.create("UICamera");
    camObject.transform().setLocalPosition({0, 0, -100});
    camObject.addComponent<engine::Camera>().orthographicSize = 300;
    camObject.addComponent<engine::WidgetEventCamera>();

    auto& timeline = world_.create("Timeline");
    auto& sidebar = world_.create("Sidebar");
    sidebar.transform().setLocalPosition({480, 280, 0});
    sidebar.addComponent<engine::Table>();

    auto& m = world_.create("Sequencer");
    m.setActive(false);
    manager_ = &m.addComponent<ModalObjectManager>();
    manager_->table = engine::Ref<engine::Table>(sidebar.getComponent<engine::Table>());
    manager_->target = engine::Ref<engine::SceneObject>(&world_.create("Target", &timeline));
    auto& playhead = world_.create("Playhead", &timeline);
    playhead.addComponent<engine::SpriteWidget>().setSize(4, 600);
    playhead.addComponent<engine::BoxCollider>().size = {4, 600, 1000};
    playhead.addComponent<PlayColision>();
    manager_->playheadSprite = engine::Ref<engine::SpriteWidget>(playhead.getComponent<engine::SpriteWidget>());
    m.setActive(true);

    std::vector<ModalObject*> shapes;
    for (int i = 0; i < shapeCount; ++i) {
      const std::string name = "shape" + std::to_string(i);
      auto& o = world_.create(name, &sidebar);
      o.setActive(false);
      o.setTag("sound");
      auto atlas = std::make_shared<engine::Atlas>("shapes", 512, 512);
      for (const char* suffix : {"_n", "_a", "_g", "_c", "_l"}) atlas->addSprite(name + suffix, 80, 80);
      auto& sprite = o.addComponent<engine::SpriteWidget>();
      sprite.setAtlas(atlas);
      sprite.setSpriteName(name + "_n");
      sprite.receivesInput = true;
      o.addComponent<engine::BoxCollider>().size = {80, 80, 1};
      emitters_.push_back(&o.addComponent<engine::SoundEmitter>());
      o.addComponent<engine::DragWidget>();
      auto& mo = o.addComponent<ModalObject>();
      mo.audioClips = clipsOf(i);
      o.setActive(true);
      shapes.push_back(&mo);
    }
    world_.step(kFrame);
    for (int i = 0; i < shapeCount; ++i) {
      ModalObject& mo = *shapes[static_cast<size_t>(i)];
      mo.object().setParent(&timeline);
      mo.transform().setLocalPosition({-460.0f + 20.0f * i, -250.0f + 12.0f * i, 0});
      mo.inSidebar = false;
      manager_->AddToPlayList(&mo);
    }
    engine::Input::queueMouseMove({600 - 460, 300 - 250});
    engine::Input::queueMouseButton(0, true);
    world_.step(kFrame);
    engine::Input::queueMouseButton(0, false);
    world_.step(kFrame);
  }
  ~Sequencer() { engine::World::setCurrent(nullptr); }
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  // One frame, starting the next sweep once one has ended; counts the shapes sounding after it.
  void frame() {
    if (!manager_->IsPlaying()) manager_->Play();
    world_.step(kFrame);
    for (auto* e : emitters_) soundingFrames_ += e->isPlaying();
    ++frames_;
  }
  // Frames from the start of a sweep to its end.
  void sweep() {
    if (manager_->IsPlaying()) manager_->Stop();
    do frame();
    while (manager_->IsPlaying());
  }
  double soundingPerFrame() const { return frames_ > 0 ? static_cast<double>(soundingFrames_) / frames_ : 0.0; }
  void resetCounts() { soundingFrames_ = frames_ = 0; }
  int64_t frames() const { return frames_; }

 private:
  engine::World world_;
  ModalObjectManager* manager_ = nullptr;
  std::vector<engine::SoundEmitter*> emitters_;
  int64_t soundingFrames_ = 0;
  int64_t frames_ = 0;
};

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor microseconds per frame of one timed sweep on a new scene; adds the shapes sounding
// per frame to sounding.
double sweepMicros(int shapeCount, double& sounding) {
  Sequencer scene(shapeCount);
  scene.sweep();
  scene.resetCounts();
  const double start = threadSeconds();
  scene.sweep();
  const double micros = 1e6 * (threadSeconds() - start) / static_cast<double>(scene.frames());
  sounding += scene.soundingPerFrame();
  return micros;
}

// The value at fraction q of the sorted values.
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

void sequencerFrame(benchmark::State& state) {
  Sequencer scene(static_cast<int>(state.range(0)));
  scene.sweep();
  scene.resetCounts();
  for (auto _ : state) scene.frame();
  // How many shapes sound in an average frame, to show the load is real.
  state.counters["sounding_per_frame"] = scene.soundingPerFrame();
}

void sequencerGrowth(benchmark::State& state) {
  std::vector<double> few;
  std::vector<double> many;
  std::vector<double> growth;
  double sounding = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      double ignored = 0;
      // In turns, so that neither size always runs first after the other.
      double a = 0;
      double b = 0;
      if (round % 2 == 0) {
        a = sweepMicros(kFewShapes, ignored);
        b = sweepMicros(kManyShapes, sounding);
      } else {
        b = sweepMicros(kManyShapes, sounding);
        a = sweepMicros(kFewShapes, ignored);
      }
      few.push_back(a);
      many.push_back(b);
      growth.push_back((b - a) / (kManyShapes - kFewShapes));
    }
  }
  state.counters["growth_us_per_shape"] = quantile(growth, 0.5);
  state.counters["growth_iqr_us"] = quantile(growth, 0.75) - quantile(growth, 0.25);
  state.counters["frame_us_10"] = quantile(few, 0.5);
  state.counters["frame_us_40"] = quantile(many, 0.5);
  state.counters["sounding_per_frame_40"] = sounding / static_cast<double>(many.size());
}

}  // namespace

BENCHMARK(sequencerFrame)->Arg(kFewShapes)->Arg(kManyShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(sequencerGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
