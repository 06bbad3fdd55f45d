#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"

namespace testing_support {

// Frames paced to the wall clock until the condition holds, at most realSeconds: the requests'
// 5 s frame-time watchdog then means real seconds, as for a person.
bool runPaced(engine::World& world, const std::function<bool()>& condition, double realSeconds);

// A fresh world and clean class state for every test, with the console log captured.
class WorldTest : public ::testing::Test {
 protected:
  WorldTest();
  ~WorldTest() override;

  engine::World& world() { return *world_; }
  engine::LogCapture& log() { return *log_; }
  void frame(double seconds = 1.0 / 60.0) { world_->step(seconds); }
  void frames(int n) { world_->runFrames(n); }

 private:
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace testing_support
