/*
 * Sets up and tears down the state a test's world lives in, and steps a world at wall-clock pace.
 */
#include "tests/support/WorldFixture.h"

namespace testing_support {

WorldTest::WorldTest() {
  engine::StaticState::resetAll();
  log_ = std::make_unique<engine::LogCapture>();
  world_ = std::make_unique<engine::World>();
  engine::World::setCurrent(world_.get());
}

bool runPaced(engine::World& world, const std::function<bool()>& condition, double realSeconds) {
  engine::World::RunLimits limits;
  limits.realSeconds = realSeconds;
  limits.paced = true;
  return world.runUntil(condition, limits);
}

WorldTest::~WorldTest() {
  // The world goes while the log capture still stands; class state is reset once nothing of the
  // world remains.
  world_.reset();
  engine::World::setCurrent(nullptr);
  engine::StaticState::resetAll();
}

}  // namespace testing_support
