/*
 * Tests the sequencer as a whole: the sorted play list, the playhead sweep, the instruction
 * pictures, the shape buttons and the sidebar scrolling. Shapes enter the play list by being
 * dragged onto the timeline, and the manager then sweeps the playhead over them; its collider
 * starts the sounds and marks the shapes to wiggle. Pressing a shape stops the sweep and makes
 * that shape the one the buttons act on. Positions in the tests follow from a sweep that starts at
 * x -480 and covers 860 units in ten seconds, or 86 a second.
 */
#include <gtest/gtest.h>

#include "tests/scenes/sequencer/SequencerFixture.h"

using namespace engine;
using namespace sequencer;

namespace {

class SequencerSceneTest : public SequencerTest {
 protected:
  // Places a new shape as a user would, by a drag from the sidebar, so the drop handling fills the
  // play list. Stopping the emitter at the end means that a sound found later was started by the
  // test's own steps. Keep x below 360, or the shape stays in the sidebar.
  ModalObject& onTimeline(const std::string& name, float x, float y = 0, double seconds = 1.0) {
    auto& mo = shape(name, seconds);
    frame();
    dragTo(mo, {x, y, 0});
    emitter(mo).stop();
    return mo;
  }
  SceneObject& playhead() { return manager->playheadSprite->object(); }
};

TEST_F(SequencerSceneTest, StartUpHidesPlayheadTargetAndInstructionMarkers) {
  frame();
  EXPECT_EQ(ModalObjectManager::Instance(), manager);
  EXPECT_FALSE(playhead().activeSelf());
  EXPECT_FALSE(manager->target->activeSelf());
  EXPECT_FALSE(manager->instructionsVolume->object().activeSelf());
  EXPECT_FALSE(manager->targetIinstructions->object().activeSelf());
  EXPECT_EQ(world().time().targetFrameRate(), 60);
}

TEST_F(SequencerSceneTest, PlayListIsSortedByXWithoutDuplicates) {
  // The drop order c, a, b differs from the x order a, b, c, so the list cannot pass by merely
  // appending.
  auto& c = onTimeline("c", 200);
  auto& a = onTimeline("a", -300);
  auto& b = onTimeline("b", 0);
  ASSERT_EQ(manager->playList.size(), 3u);
  EXPECT_EQ(manager->playList[0].get(), &a);
  EXPECT_EQ(manager->playList[1].get(), &b);
  EXPECT_EQ(manager->playList[2].get(), &c);
  // Moving a listed shape must re-sort its entry, not add a second one: -400 now comes before a at
  // -300.
  dragTo(c, {-400, 0, 0});
  ASSERT_EQ(manager->playList.size(), 3u);
  EXPECT_EQ(manager->playList[0].get(), &c);
  manager->AddToPlayList(&a);
  EXPECT_EQ(manager->playList.size(), 3u);
  EXPECT_LT(c.CompareTo(a), 0);
  EXPECT_GT(b.CompareTo(a), 0);
  EXPECT_EQ(a.CompareTo(a), 0);
}

TEST_F(SequencerSceneTest, ResetReturnsEveryShapeCountingDown) {
  auto& a = onTimeline("a", -300);
  auto& b = onTimeline("b", 0);
  auto& c = onTimeline("c", 200);
  a.HighShape();
  log().clear();
  manager->Reset();
  // Each line carries the number of shapes still listed before one is removed, hence 3, 2, 1 and
  // no line for an empty list.
  std::vector<std::string> resets;
  for (auto& l : log().lines())
    if (l.text.rfind("Reset: ", 0) == 0) resets.push_back(l.text);
  EXPECT_EQ(resets, (std::vector<std::string>{"Reset: 3", "Reset: 2", "Reset: 1"}));
  for (ModalObject* mo : {&a, &b, &c}) {
    EXPECT_TRUE(mo->inSidebar);
    EXPECT_EQ(mo->object().parent(), sidebar);
    EXPECT_EQ(mo->mode, ModalObject::EAduioClips::Normal);
  }
  EXPECT_TRUE(manager->playList.empty());
  log().clear();
  manager->Reset();
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(SequencerSceneTest, ResetGetsPastAShapeDestroyedOnTheTimeline) {
  auto& a = onTimeline("a", -300);
  auto& b = onTimeline("b", 0);
  // The shape is destroyed without being taken off the timeline first. Reset must still empty the
  // list and send b back.
  world().destroyImmediate(a.object());
  manager->Reset();
  EXPECT_TRUE(manager->playList.empty());
  EXPECT_TRUE(b.inSidebar);
}

TEST_F(SequencerSceneTest, PlayheadSweepsTheTimelineInTenSecondsAndPlayToggles) {
  frame();
  manager->Play();
  EXPECT_TRUE(manager->IsPlaying());
  EXPECT_TRUE(playhead().activeSelf());
  EXPECT_NEAR(playhead().transform().localPosition().x, -479.914f, 1e-3);
  EXPECT_EQ(playhead().transform().localPosition().z, -10);
  float last = 0;
  int swept = 0;
  // The limit of 1000 ends the loop should the sweep never finish. The variable last is read
  // before each frame, so it ends with the position after 599 steps of 860 / 600: -479.914 + 599 x
  // 1.4333 = 378.65.
  while (manager->IsPlaying() && swept < 1000) {
    last = playhead().transform().localPosition().x;
    frame();
    ++swept;
  }
  EXPECT_EQ(swept, 600);
  EXPECT_LT(last, 380);
  EXPECT_NEAR(last, 378.65f, 0.01f);
  EXPECT_FALSE(playhead().activeSelf());

  manager->Play();
  frames(30);
  // A second Play during a sweep stops it, and no task may be left behind that would go on moving
  // the hidden playhead.
  manager->Play();
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_FALSE(playhead().activeSelf());
  EXPECT_EQ(world().runningTaskCount(), 0u);
}

TEST_F(SequencerSceneTest, PlayheadPlaysTimelineShapesOnlyAndTheyWiggleWhileUnderIt) {
  auto& onLine = onTimeline("on", -200, 0, 3.0);
  auto& side = shape("side");
  frame();
  // The sidebar shape is put under the playhead's path by hand; it still counts as in the sidebar.
  side.object().setParent(timeline);
  side.transform().setPosition({-150, 0, 0});
  manager->Play();
  // -200 is reached after (280 / 86) s.
  world().runFor(3.1);
  // After 3.1 s the playhead is near -480 + 3.1 x 86 = -213, already touching the shape centred at
  // -200.
  EXPECT_TRUE(emitter(onLine).isPlaying());
  EXPECT_TRUE(onLine.isWiggle);
  EXPECT_FALSE(emitter(side).isPlaying());
  const Vec3 before = onLine.sprite->transform().localPosition();
  frame();
  EXPECT_NE(onLine.sprite->transform().localPosition(), before);
  world().runFor(1.5);  // the playhead has left, the 3 s clip sounds on
  // The playhead is now near -83. Leaving the collider ends the wiggle but not the sound, so the
  // two states must stay separate.
  EXPECT_FALSE(onLine.isWiggle);
  EXPECT_TRUE(emitter(onLine).isPlaying());
}

TEST_F(SequencerSceneTest, SoundTaggedCollidersWithoutShapeAreIgnored) {
  auto& stray = world().create("Stray", timeline);
  stray.setTag("sound");
  stray.addComponent<BoxCollider>().size = {10, 10, 1};
  // The collider spans x -475 to -465, and one second takes the playhead from -480 to about -394,
  // so it is crossed during the run.
  stray.transform().setLocalPosition({-470, 0, 0});
  manager->Play();
  world().runFor(1.0);
  EXPECT_TRUE(log().texts(LogLevel::Error).empty());
  EXPECT_TRUE(manager->IsPlaying());
}

TEST_F(SequencerSceneTest, PressingAShapeStopsThePlayheadAndShowsInstructionsOnce) {
  auto& mo = shape("star");
  frame();
  manager->Play();
  frame();
  tap(mo);
  EXPECT_FALSE(manager->IsPlaying());
  EXPECT_FALSE(playhead().activeSelf());
  EXPECT_FALSE(manager->instructionsShown);
  EXPECT_TRUE(manager->volumeInstructionsShown);
  EXPECT_TRUE(manager->instructionsVolume->object().activeSelf());
  // Half a second is enough for both fades to finish: the first instructions go out while the
  // volume instructions come in.
  frames(30);
  EXPECT_FLOAT_EQ(manager->instructions->alpha(), 0);
  EXPECT_FLOAT_EQ(manager->instructionsVolume->alpha(), 1);
  dragTo(mo, {-100, 0, 0});
  EXPECT_FALSE(manager->instructionsVolume->object().activeSelf());
  EXPECT_EQ(manager->targetInstructionsShown, 1);
  // The next press hides the target and fades its instructions.
  mouse(screenOf(mo), 1);
  EXPECT_FALSE(manager->target->activeSelf());
  frames(30);
  EXPECT_FLOAT_EQ(manager->targetIinstructions->alpha(), 0);
  mouse(screenOf(mo), 0);
}

TEST_F(SequencerSceneTest, ShapeButtonsActOnTheLastPressedShapeOnly) {
  auto& mo = shape("star");
  frame();
  // No shape has been pressed yet, so the button has nothing to act on. The drag below makes the
  // shape current.
  manager->SetHigh();
  EXPECT_EQ(mo.sprite->spriteName(), "star_n");
  EXPECT_FALSE(emitter(mo).isPlaying());
  dragTo(mo, {-100, 0, 0});
  manager->SetHigh();
  EXPECT_EQ(mo.sprite->spriteName(), "star_a");
  manager->SetLow();
  manager->SetShort();
  manager->SetLong();
  EXPECT_EQ(mo.mode, ModalObject::EAduioClips::Long);
  manager->SetNormal();
  EXPECT_EQ(mo.mode, ModalObject::EAduioClips::Normal);
}

TEST_F(SequencerSceneTest, ScrollButtonsMoveTheSidebarByWheelSteps) {
  // Ten shapes of 80 units need at least 800, more than the view height of 560. Without that
  // surplus the offset could not move.
  for (int i = 0; i < 10; ++i) shape("s" + std::to_string(i));
  frame();
  auto* view = manager->scrollView.get();
  ASSERT_GT(view->maxOffset(), 0);
  manager->ScrollDown();
  EXPECT_FLOAT_EQ(view->offset(), 1.5f * view->wheelStep);
  manager->ScrollUp();
  EXPECT_FLOAT_EQ(view->offset(), 0);
}

}  // namespace
