/*
 * Exercises one sequencer note shape through simulated mouse input: its start-up size, drops on
 * either side of the line at viewport x 0.8, the loop heard while it is held in the sidebar, the
 * five sound shapes, volume and wiggle. The tests read back the shape's fields, its sprite and
 * emitter, and the log lines written on press and release. A frame runs before the first press, so
 * start-up is over by then. The wasDragging flag outlives a single press and decides whether a
 * release in the sidebar is handled, so earlier drops change what a later tap does.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenes/sequencer/SequencerFixture.h"

using namespace engine;
using namespace sequencer;

namespace {

using NoteShapeTest = SequencerTest;

TEST_F(NoteShapeTest, StartUpSizesTheShapeForTheSidebar) {
  auto& mo = shape("star");
  mo.scaleOrig = 0.55f;
  frame();
  // 0.55 x 80 = 44 truncated.
  EXPECT_EQ(mo.widthOrig, 44);
  EXPECT_EQ(mo.heightOrig, 44);
  EXPECT_EQ(mo.sprite->width(), 44);
  EXPECT_FLOAT_EQ(mo.ajusteScale, 160);
  EXPECT_EQ(emitter(mo).clip(), mo.audioClips[0]);
  EXPECT_FLOAT_EQ(mo.scale(), 100.0f / 512);
}

TEST_F(NoteShapeTest, DragFromTheSidebarToTheTimelinePlacesItThere) {
  auto& mo = shape("star");
  frame();
  // World x -100 is viewport x (600 - 100) / 1200 = 0.417, left of the 0.8 line, so the release
  // moves the shape under the timeline.
  dragTo(mo, {-100, 50, 0});
  EXPECT_FALSE(mo.inSidebar);
  EXPECT_TRUE(inPlayList(mo));
  EXPECT_EQ(mo.object().parent(), timeline);
  EXPECT_FALSE(emitter(mo).loop());
  EXPECT_TRUE(log().contains("if view"));
  EXPECT_TRUE(log().contains("IS Pressed= False  Was Dragging= True"));
  auto* target = manager->target.get();
  EXPECT_TRUE(target->activeSelf());
  // With the shape at (-100, 50), the target and the cross land at (-50, 110) and the target's
  // instructions at (50, 70).
  EXPECT_EQ(target->transform().localPosition(), (mo.transform().localPosition() + Vec3{50, 60, 0}));
  EXPECT_EQ(manager->crossSprite->transform().localPosition(), target->transform().localPosition());
  EXPECT_EQ(manager->targetIinstructions->transform().localPosition(),
            (target->transform().localPosition() + Vec3{100, -40, 0}));
  EXPECT_EQ(ModalObject::current(), &mo);
}

TEST_F(NoteShapeTest, DragBackRightOfTheLineReturnsItToTheSidebar) {
  auto& mo = shape("star");
  frame();
  dragTo(mo, {-100, 50, 0});
  // The high shape gives the return something to undo: it changes the sprite, scale and mode and
  // starts a sound.
  mo.HighShape();
  log().clear();
  dragTo(mo, {500, 0, 0});
  EXPECT_TRUE(mo.inSidebar);
  EXPECT_FALSE(inPlayList(mo));
  EXPECT_EQ(mo.object().parent(), sidebar);
  EXPECT_FALSE(mo.wasDragging);
  EXPECT_FALSE(emitter(mo).isPlaying());
  EXPECT_EQ(mo.sprite->spriteName(), "star_n");
  EXPECT_EQ(mo.mode, ModalObject::EAduioClips::Normal);
  EXPECT_EQ(mo.object().transform().localScale(), (Vec3{1, 1, 1}));
  for (const char* line : {"Dragging: True", "Normal Side 80, 80", "place sidebar", "Released in sidebar"})
    EXPECT_TRUE(log().contains(line)) << line;
}

TEST_F(NoteShapeTest, ReleaseExactlyOnTheLineDoesNeither) {
  auto& mo = shape("star");
  frame();
  // (600 + 360) / 1200 is exactly 0.8. Both side comparisons are strict, so neither branch runs
  // and the shape keeps its sidebar state.
  dragTo(mo, {360, 0, 0});
  ASSERT_FLOAT_EQ(eventCamera->worldToViewport(mo.transform().position()).x, 0.8f);
  EXPECT_TRUE(mo.inSidebar);
  EXPECT_FALSE(inPlayList(mo));
  // This line shows that the release was handled, so the two absent lines mean that neither side
  // matched.
  EXPECT_TRUE(log().contains("Dragging: True"));
  EXPECT_FALSE(log().contains("if view"));
  EXPECT_FALSE(log().contains("Released in sidebar"));
}

TEST_F(NoteShapeTest, TapInTheSidebarLoopsWhileHeldAndReturnsOnRelease) {
  auto& mo = shape("star");
  frame();
  mouse(screenOf(mo), 1);
  EXPECT_TRUE(emitter(mo).isPlaying());
  EXPECT_TRUE(emitter(mo).loop());
  EXPECT_EQ(emitter(mo).clip(), mo.audioClips[0]);
  for (const char* line :
       {"OnPressed", "Normal Shape", "Pressed", "Is in sidebar", "IS Pressed= True  Was Dragging= True"})
    EXPECT_TRUE(log().contains(line)) << line;
  mouse(screenOf(mo), 0);
  EXPECT_TRUE(mo.inSidebar);
  EXPECT_FALSE(emitter(mo).isPlaying());
  // The flag is already true on a shape that was never dropped, which is why a plain tap ends in
  // the sidebar return.
  EXPECT_TRUE(mo.wasDragging);
  EXPECT_TRUE(log().contains("Released in sidebar"));
}

TEST_F(NoteShapeTest, AfterADropBackATapLeavesTheLoopRunning) {
  auto& mo = shape("star");
  frame();
  dragTo(mo, {-100, 0, 0});
  dragTo(mo, {500, 0, 0});
  // The drop back cleared the flag and a new press does not set it, so the release skips the
  // return that would have stopped the loop.
  ASSERT_FALSE(mo.wasDragging);
  tap(mo);
  EXPECT_TRUE(emitter(mo).isPlaying());
  EXPECT_TRUE(emitter(mo).loop());
  EXPECT_TRUE(log().contains("IS Pressed= False  Was Dragging= False"));
}

TEST_F(NoteShapeTest, ShapeOperationsSetSpriteScaleAndClip) {
  auto& mo = shape("star");
  mo.timelineScale = 0.8f;
  frame();
  mo.HighShape();
  EXPECT_EQ(mo.sprite->spriteName(), "star_a");
  // The expected scale is sprite size x timelineScale / ajusteScale: 60 x 0.8 / 160 = 0.3 across,
  // 120 x 0.8 / 160 = 0.6 up, and 0.8 / 160 = 0.005 in z.
  const Vec3 s = mo.sprite->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 0.3f);
  EXPECT_FLOAT_EQ(s.y, 0.6f);
  EXPECT_FLOAT_EQ(s.z, 0.005f);
  EXPECT_EQ(mo.sprite->width(), 80);  // the size stays, only the scale changes
  EXPECT_EQ(emitter(mo).clip(), mo.audioClips[1]);
  EXPECT_TRUE(emitter(mo).isPlaying());
  EXPECT_EQ(mo.mode, ModalObject::EAduioClips::High);
  struct Case {
    void (ModalObject::*op)();
    const char* sprite;
    int clip;
  };
  for (Case c : {Case{&ModalObject::LowShape, "star_g", 2}, Case{&ModalObject::ShortShape, "star_c", 3},
                 Case{&ModalObject::LongShape, "star_l", 4}, Case{&ModalObject::NormalShape, "star_n", 0}}) {
    (mo.*c.op)();
    EXPECT_EQ(mo.sprite->spriteName(), c.sprite);
    EXPECT_EQ(emitter(mo).clip(), mo.audioClips[static_cast<size_t>(c.clip)]);
    // The mode's integer value equals the clip index, so reordering either the enum or the clips
    // breaks the pairing.
    EXPECT_EQ(static_cast<int>(mo.mode), c.clip);
  }
  mo.ResetNormalShape();
  EXPECT_TRUE(log().contains("Orig 80, 80"));
}

TEST_F(NoteShapeTest, VolumeFollowsTheHeightAsTheLastEventCameraSeesIt) {
  auto& mo = shape("star");
  frame();
  EXPECT_FLOAT_EQ(emitter(mo).volume(), 0);  // no event camera yet
  // Height 300 is the top of the screen, viewport y (300 + 300) / 600 = 1, and height 0 gives 0.5.
  // The drag also supplies the event camera, and the frame after it lets the volume catch up.
  dragTo(mo, {-100, 300, 0});
  frame();
  EXPECT_FLOAT_EQ(emitter(mo).volume(), 1);
  dragTo(mo, {-100, 0, 0});
  frame();
  EXPECT_FLOAT_EQ(emitter(mo).volume(), 0.5f);
}

TEST_F(NoteShapeTest, WiggleMovesTheSpriteWhileSoundingAndStopsWithTheSound) {
  auto& mo = shape("star", 0.5);
  frame();
  dragTo(mo, {-100, 0, 0});
  mo.isWiggle = true;
  mo.Play();
  // These few frames of 1/60 s stay well inside the 0.5 s clip, so it is still sounding when the
  // sprite positions are compared.
  frames(3);
  const Vec3 before = mo.sprite->transform().localPosition();
  frame();
  EXPECT_NE(mo.sprite->transform().localPosition(), before);
  EXPECT_GT(mo.GetRMS(0), 0);
  emitter(mo).stop();
  frame();
  EXPECT_FALSE(mo.isWiggle);
}

}  // namespace
