// The frame loop under a typical load: 1,000 objects with three components each; every component
// has a per-frame step and one frame task that waits. Reports the cost of one frame and, as
// "per_component", of one component's share of a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/World.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kComponentsPerObject = 3;
constexpr double kFrame = 1.0 / 60.0;

enum class WaitKind { Seconds, Condition, NextFrame };

class Mover : public engine::Component {
 public:
  explicit Mover(WaitKind kind) : kind_(kind) {}
  int ticks = 0;

 protected:
  void onFirstActivation() override { startTask(waiting()); }
  void update() override {
    auto p = transform().localPosition();
    p.x += 0.001f;
    transform().setLocalPosition(p);
  }

 private:
  engine::Task waiting() {
    while (true) {
      switch (kind_) {
        case WaitKind::Seconds:
          co_await engine::WaitSeconds{0.25};
          break;
        case WaitKind::Condition:
          co_await engine::WaitUntil{[this] { return (world().time().frameCount() & 15) == 0; }};
          break;
        case WaitKind::NextFrame:
          co_await engine::NextFrame{};
          break;
      }
      ++ticks;
    }
  }
  WaitKind kind_;
};

void frameLoop(benchmark::State& state) {
  auto kind = static_cast<WaitKind>(state.range(0));
  engine::World world;
  engine::World::setCurrent(&world);
  for (int i = 0; i < kObjects; ++i) {
    auto& o = world.create("object " + std::to_string(i));
    for (int c = 0; c < kComponentsPerObject; ++c) o.addComponent<Mover>(kind);
  }
  world.step(kFrame);  // first activations start the tasks
  if (world.runningTaskCount() != static_cast<size_t>(kObjects) * kComponentsPerObject)
    state.SkipWithError("not every task is running");

  for (auto _ : state) world.step(kFrame);

  state.counters["per_component"] = benchmark::Counter(
      kObjects * kComponentsPerObject, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  engine::World::setCurrent(nullptr);
}

BENCHMARK(frameLoop)
    ->ArgName("wait")
    ->Arg(static_cast<int>(WaitKind::Seconds))
    ->Arg(static_cast<int>(WaitKind::Condition))
    ->Arg(static_cast<int>(WaitKind::NextFrame))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
