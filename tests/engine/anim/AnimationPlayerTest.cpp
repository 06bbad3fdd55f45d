/*
 * Drives an animation player on a small object tree and checks the pose it writes and the clock of
 * each clip state. A test adds a clip under a state name, then either enables the state and
 * samples it by hand at a chosen time, or calls play and lets fixed-length frames advance it. The
 * two ways share the same state objects, so time, speed, weight and the enabled flag set through a
 * state decide what the next sample or frame shows. Stopping resets the clock but not the pose,
 * and several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimationPlayer.h"
#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::AnimatedProperty;
using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimationPlayer;
using engine::Quat;
using engine::Vec3;
using engine::WrapMode;

// Length in seconds of one fixture frame, so 60 frames advance a state of speed 1 by one second.
constexpr double kFrame = 1.0 / 60;

class AnimationPlayerTest : public testing_support::WorldTest {
 protected:
  // The player sits on the figure, so clip paths start there: an empty path is the figure itself
  // and "Arm/Hand" goes down through the children by name.
  AnimationPlayerTest()
      : figure(world().create("Figure")),
        arm(world().create("Arm", &figure)),
        hand(world().create("Hand", &arm)),
        player(figure.addComponent<AnimationPlayer>()) {}

  // A 2 s clip: the figure's x goes 0 -> 4 -> 0 (keys at 0, 1, 2) and the hand's scale y 1 -> 3.
  std::shared_ptr<AnimationClip> wave(WrapMode mode = WrapMode::Once) {
    auto clip = std::make_shared<AnimationClip>("wave", mode);
    clip->setCurve("", AnimatedProperty::PositionX, AnimationCurve::fromPoints({{0, 0}, {1, 4}, {2, 0}}));
    clip->setCurve("Arm/Hand", AnimatedProperty::ScaleY, AnimationCurve::fromPoints({{0, 1}, {2, 3}}));
    return clip;
  }

  float x() const { return figure.transform().localPosition().x; }

  // Keep this declaration order. Members are initialised in it, and each child needs its parent,
  // as the player needs the figure.
  engine::SceneObject& figure;
  engine::SceneObject& arm;
  engine::SceneObject& hand;
  AnimationPlayer& player;
};

TEST_F(AnimationPlayerTest, SamplingAppliesThePoseAtTheStateTimeToTheObjectAndItsDescendants) {
  // The state is looked up by the name given here, not by the clip's own name "wave".
  auto& state = player.addClip(wave(), "Default");
  EXPECT_FLOAT_EQ(state.length(), 2.0f);
  struct Case {
    float time;
    float x;
    float handScaleY;
  };
  // At 0.5 s x is halfway through its first one-second segment, giving 2. The hand is a quarter
  // through its two-second segment: 1 + 2 * 0.15625 = 1.3125. At 5 s, past the end, the last pose
  // is expected.
  const Case cases[] = {{0, 0, 1}, {0.5f, 2, 1.3125f}, {1, 4, 2}, {2, 0, 3}, {5, 0, 3}};
  for (const auto& c : cases) {
    state.setTime(c.time);
    state.setEnabled(true);
    player.sample();
    state.setEnabled(false);
    EXPECT_NEAR(x(), c.x, 1e-5f) << c.time;
    EXPECT_NEAR(hand.transform().localScale().y, c.handScaleY, 1e-5f) << c.time;
    // Only the y scale has a curve, so x must keep its value.
    EXPECT_FLOAT_EQ(hand.transform().localScale().x, 1.0f);
  }
  // A disabled state poses nothing.
  figure.transform().setLocalPosition({9, 9, 9});
  state.setTime(1);
  player.sample();
  EXPECT_EQ(figure.transform().localPosition(), Vec3(9, 9, 9));
}

TEST_F(AnimationPlayerTest, SpeedStretchesOnePassAndAOnceClipStopsAndRewindsAtItsEnd) {
  player.addClip(wave(), "Default");
  // One pass over 4 s: speed = length / duration.
  player.state("Default")->setSpeed(player.state("Default")->length() / 4.0f);
  ASSERT_TRUE(player.play());
  EXPECT_TRUE(player.isPlaying("Default"));
  frames(120);  // 2 s at speed 0.5 -> clip time 1
  EXPECT_NEAR(player.state("Default")->time(), 1.0f, 1e-4f);
  EXPECT_NEAR(x(), 4.0f, 1e-3f);
  // After 239 frames the clip time is 239 / 60 * 0.5, about 1.99, so the state still plays. Frame
  // 240 reaches the length of 2, where it stops and rewinds.
  frames(119);
  EXPECT_TRUE(player.isPlaying());
  frame();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FLOAT_EQ(player.state("Default")->time(), 0.0f);
  EXPECT_NEAR(hand.transform().localScale().y, 3.0f, 1e-6f);  // the last pose stays shown
}

// Calls play on a player from its own per-frame step, once.
class PlayOnce : public engine::Component {
 public:
  AnimationPlayer* target = nullptr;

 protected:
  // Clearing the target after the call limits it to one play. A second call would not restart the
  // clip, but it would blur which frame began it.
  void update() override {
    if (target) target->play();
    target = nullptr;
  }
};

TEST_F(AnimationPlayerTest, TimeStartsAdvancingOnTheFrameAfterTheCallWhereverTheCallIsMade) {
  // Between frames.
  player.addClip(wave(), "Default");
  frame();
  player.play();
  frame();
  EXPECT_NEAR(player.state("Default")->time(), kFrame, 1e-6);
  // Playing again while playing goes on from where it is.
  player.play("Default");
  // A restart would leave the time at one frame, so two frames show that the second play changed
  // nothing.
  frame();
  EXPECT_NEAR(player.state("Default")->time(), 2 * kFrame, 1e-6);

  // From a step that runs before the player's own step in the same frame.
  auto& caller = world().create("Caller").addComponent<PlayOnce>();
  // The caller is created before this player so that its step comes first. The player's step then
  // follows in the same frame and still must not advance the time.
  auto& later = world().create("Later").addComponent<AnimationPlayer>();
  later.addClip(wave(), "Default");
  caller.target = &later;
  frame();
  EXPECT_TRUE(later.isPlaying());
  EXPECT_FLOAT_EQ(later.state("Default")->time(), 0.0f);
  frame();
  EXPECT_NEAR(later.state("Default")->time(), kFrame, 1e-6);
}

TEST_F(AnimationPlayerTest, StopRewindsButKeepsThePoseUntilSampled) {
  player.addClip(wave(), "Default");
  player.play();
  frames(60);
  ASSERT_NEAR(x(), 4.0f, 1e-3f);
  player.stop();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FLOAT_EQ(player.state("Default")->time(), 0.0f);
  // A frame after the stop shows that a stopped state no longer writes: x stays at 4 although the
  // time is back at 0.
  frame();
  EXPECT_NEAR(x(), 4.0f, 1e-3f);
  // Showing the first pose: enable, sample, disable.
  auto* s = player.state("Default");
  s->setEnabled(true);
  player.sample();
  s->setEnabled(false);
  EXPECT_FLOAT_EQ(x(), 0.0f);
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(AnimationPlayerTest, LoopingAndClampedStatesKeepPlaying) {
  player.addClip(wave(WrapMode::Loop), "Loop");
  player.play("Loop");
  // Time wraps to 2.5 - 2 = 0.5, halfway up the first segment, so x is 2.
  frames(150);  // 2.5 s: half a second into the second pass
  EXPECT_TRUE(player.isPlaying());
  EXPECT_NEAR(x(), 2.0f, 1e-3f);

  auto clamped = wave(WrapMode::ClampForever);
  player.addClip(clamped, "Hold");
  player.play("Hold");  // stops and rewinds the looping state
  EXPECT_FALSE(player.isPlaying("Loop"));
  EXPECT_FLOAT_EQ(player.state("Loop")->time(), 0.0f);
  // Three seconds run past the two-second clip: the state holds the last pose and still counts as
  // playing.
  frames(180);
  EXPECT_TRUE(player.isPlaying("Hold"));
  EXPECT_NEAR(hand.transform().localScale().y, 3.0f, 1e-6f);
}

TEST_F(AnimationPlayerTest, RotationCurvesTurnOnlyTheirAxis) {
  auto clip = std::make_shared<AnimationClip>("turn");
  clip->setCurve("Arm", AnimatedProperty::RotationZ, AnimationCurve::fromPoints({{0, 0}, {1, 90}}));
  player.addClip(clip, "Default");
  // The arm starts with a turn about x that the clip has no curve for, so sampling must keep it
  // while z goes to 90.
  arm.transform().setLocalRotation(Quat::euler(30, 0, 0));
  auto* s = player.state("Default");
  s->setTime(1);
  s->setEnabled(true);
  player.sample();
  Quat expected = Quat::euler(30, 0, 90);
  // Compare what the rotations do to a vector, not their components, since a quaternion and its
  // negative are the same rotation.
  Vec3 probe = arm.transform().localRotation().rotate({1, 0, 0});
  Vec3 want = expected.rotate({1, 0, 0});
  EXPECT_NEAR(probe.x, want.x, 1e-5f);
  EXPECT_NEAR(probe.y, want.y, 1e-5f);
  EXPECT_NEAR(probe.z, want.z, 1e-5f);
}

TEST_F(AnimationPlayerTest, WeightBelowOneBlendsWithTheCurrentValue) {
  auto& s = player.addClip(wave(), "Default");
  figure.transform().setLocalPosition({10, 0, 0});
  s.setTime(1);  // x = 4
  s.setWeight(0.25f);
  s.setEnabled(true);
  player.sample();
  // A quarter of the clip's 4 and three quarters of the current 10 give 8.5.
  EXPECT_FLOAT_EQ(x(), 10 * 0.75f + 4 * 0.25f);
}

TEST_F(AnimationPlayerTest, MissingStatesAndPathsAreReportedNotFatal) {
  EXPECT_EQ(player.state("Default"), nullptr);
  EXPECT_FALSE(player.play());
  EXPECT_FALSE(player.play("Default"));
  // Two lines are expected, one for each refused play.
  EXPECT_EQ(log().count("has no"), 2u);

  auto clip = std::make_shared<AnimationClip>("lost");
  clip->setCurve("Nobody", AnimatedProperty::PositionY, AnimationCurve::fromPoints({{0, 1}, {1, 2}}));
  // A good curve beside the lost one shows that a missing path skips only its own curve.
  clip->setCurve("", AnimatedProperty::PositionY, AnimationCurve::fromPoints({{0, 5}, {1, 5}}));
  player.addClip(clip, "Default");
  player.play();
  // Three frames with one message expected: a missing path is reported once, not on every frame.
  frames(3);
  EXPECT_FLOAT_EQ(figure.transform().localPosition().y, 5.0f);
  EXPECT_EQ(log().count("no object at \"Nobody\""), 1u);
}

TEST_F(AnimationPlayerTest, PlaysAutomaticallyWhenAsked) {
  auto& other = world().create("Other").addComponent<AnimationPlayer>();
  other.addClip(wave(), "Default");
  other.setPlayAutomatically(true);
  // The same clip on a player without the flag is the control: it must stay still.
  player.addClip(wave(), "Default");
  frame();
  EXPECT_TRUE(other.isPlaying());
  EXPECT_FALSE(player.isPlaying());
}

}  // namespace
