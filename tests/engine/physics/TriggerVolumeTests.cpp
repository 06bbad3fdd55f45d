/*
 * Checks which enter and leave events a TriggerVolume raises as it moves over box colliders or as
 * these vanish. The fixture turns both events into one list of strings, so tests compare their
 * order as well as their number. Overlaps are looked at when a frame runs, so a change shows only
 * after the next frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/TriggerVolume.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class TriggerVolumeTest : public testing_support::WorldTest {
 protected:
  TriggerVolumeTest() {
    auto& o = world().create("Volume");
    auto& box = o.addComponent<BoxCollider>();
    box.size = {10, 100, 10};
    volume = &o.addComponent<TriggerVolume>();
    volume->entered.subscribe([this](BoxCollider& c) { events.push_back("enter " + c.object().name()); });
    volume->left.subscribe([this](BoxCollider& c) { events.push_back("leave " + c.object().name()); });
  }
  SceneObject& makeBox(const char* name, float x) {
    auto& o = world().create(name);
    o.transform().setLocalPosition({x, 0, 0});
    o.addComponent<BoxCollider>().size = {10, 10, 10};
    return o;
  }

  // Points to a component of an object made in the world, not owned by the fixture.
  TriggerVolume* volume = nullptr;
  std::vector<std::string> events;
};

TEST_F(TriggerVolumeTest, ReportsEnterOnceAndLeaveOnceAsTheVolumeSweeps) {
  makeBox("A", 30);
  makeBox("B", 60);
  makeBox("C", 60);
  // Half sizes of 5 and 5 give the reach of 10. A at 30 is left at x = 45, before B and C at 60
  // are entered at 50.
  for (int x = 0; x <= 100; x += 5) {
    volume->transform().setLocalPosition({static_cast<float>(x), 0, 0});
    frame();
  }
  // Boxes overlap the volume while |x - box| <= 10.
  EXPECT_EQ(events, (std::vector<std::string>{"enter A", "leave A", "enter B", "enter C", "leave B", "leave C"}));
}

TEST_F(TriggerVolumeTest, ChecksEveryFrameWithoutRepeats) {
  makeBox("A", 0);
  frames(5);
  EXPECT_EQ(events, std::vector<std::string>{"enter A"});
  EXPECT_EQ(volume->inside().size(), 1u);
}

TEST_F(TriggerVolumeTest, VanishedCollidersDropOutSilentlyAndOffVolumeSeesNothing) {
  auto& a = makeBox("A", 0);
  auto& b = makeBox("B", 0);
  frame();
  ASSERT_EQ(events.size(), 2u);
  world().destroy(a);
  b.setActive(false);
  frame();
  frame();
  // Still the two enter events: a destroyed or deactivated collider raises no leave.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_TRUE(volume->inside().empty());

  events.clear();
  b.setActive(true);
  volume->object().setActive(false);
  frame();
  EXPECT_TRUE(events.empty());
  volume->object().setActive(true);
  frame();
  // B had dropped out of the volume's set, so it counts as entering anew.
  EXPECT_EQ(events, std::vector<std::string>{"enter B"});
}

}  // namespace
