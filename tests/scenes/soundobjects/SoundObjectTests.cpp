/*
 * Drives one sound object through a simulated world and checks which clip an index plays, how
 * child animations and particles follow the sound, how a recording task runs and ends, and how
 * loud the output measures. A test builds the figure with the fixture, clears clips or adds child
 * players while nothing has run yet, then steps time so the components start. After that it calls
 * the object's methods directly, moves the world clock past the clip lengths it chose, and reads
 * emitter, player, slider and log. Log lines are matched letter for letter, odd spellings
 * included.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/widgets/WidgetButton.h"
#include "tests/scenes/soundobjects/SoundSceneFixture.h"

using namespace engine;
using namespace soundscene;

namespace {

using SoundObjectTest = SoundSceneTest;

// Compares whole lines, so a "SoundObjecr.RecordCoroutine" line is not counted as a
// "SoundObjecr.Record" line, which a prefix or substring match would do.
size_t exactly(const LogCapture& log, const std::string& text) {
  size_t n = 0;
  for (const auto& l : log.lines()) n += l.text == text;
  return n;
}

// A player on a child of the figure whose "Default" state moves the child from x 0 to 10.
AnimationPlayer& defaultAnimation(SoundObject& so, float seconds) {
  // Call this before the first frame: the tests expect the object's list of animations to be
  // filled once that frame has run.
  auto& child = so.world().create("Body", &so.object());
  auto& player = child.addComponent<AnimationPlayer>();
  auto clip = std::make_shared<AnimationClip>("wiggle");
  clip->setCurve("", AnimatedProperty::PositionX, AnimationCurve::linear(0, 0, seconds, 10));
  player.addClip(clip, "Default");
  return player;
}

TEST_F(SoundObjectTest, EachIndexPlaysItsClipAndOthersReplayTheCurrentOne) {
  auto& so = soundObject("Figure", {0, 0, 0});
  frame();
  // The recorded clip starts out as the sample clip, so index 2 has something to play before any
  // recording was made.
  EXPECT_EQ(so.recordedAudioClip, so.sampleRecordingSound);
  EXPECT_EQ(so.samples.size(), 4086u);
  struct Case {
    int index;
    const SoundClip* clip;
  };
  // The order of the cases matters. Index 2 makes the sample clip current, and 5 and -1 name no
  // clip of their own, so they replay it; moved to the front they would meet a different current
  // clip.
  for (Case c :
       {Case{0, so.orchestralSound.get()}, Case{1, so.normalSound.get()}, Case{2, so.sampleRecordingSound.get()},
        Case{5, so.sampleRecordingSound.get()}, Case{-1, so.sampleRecordingSound.get()}}) {
    so.Activate(c.index);
    EXPECT_EQ(playing(so), c.clip) << c.index;
  }
}

TEST_F(SoundObjectTest, AnimationsAreStretchedToTheClipAndStopWithIt) {
  auto& so = soundObject("Figure", {0, 0, 0}, 1.0, 4.0);
  auto& player = defaultAnimation(so, 2.0f);
  auto* ps = &so.object().addComponent<ParticleEmitter>();
  frame();
  ASSERT_EQ(so.animations.size(), 1u);
  EXPECT_FALSE(ps->emissionEnabled());
  so.Activate(0);
  // Speed is animation length over sound length: 2 s / 4 s = 0.5, so one pass of the animation
  // fills the whole orchestral clip.
  EXPECT_FLOAT_EQ(player.state("Default")->speed(), 0.5f);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(ps->emissionEnabled());
  // The two steps bracket the end of the 4 s clip: still playing at 3.9 s, stopped at 4.1 s.
  world().runFor(3.9);
  EXPECT_TRUE(player.isPlaying());
  world().runFor(0.2);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(playing(so), nullptr);
  EXPECT_FALSE(ps->emissionEnabled());
  // The figure shows its first pose again.
  EXPECT_FLOAT_EQ(player.object().transform().localPosition().x, 0);
}

TEST_F(SoundObjectTest, SecondTapCutsTheFirstAndOnlyItsDeactivateFires) {
  auto& so = soundObject("Figure", {0, 0, 0}, 1.0);
  frame();
  // The first sound would end at 1.0 s, the second, started at 0.2 s, ends at 1.2 s. The checks
  // fall at 1.1 s and 1.3 s, so a Deactivate left over from the first tap would show up as silence
  // at the first check.
  so.Activate(1);
  world().runFor(0.2);
  so.Activate(1);
  EXPECT_TRUE(so.isInvoking("Deactivate"));
  world().runFor(0.9);  // past the end of the first sound
  EXPECT_NE(playing(so), nullptr);
  world().runFor(0.2);
  EXPECT_EQ(playing(so), nullptr);
  EXPECT_FALSE(so.isInvoking("Deactivate"));
}

TEST_F(SoundObjectTest, WithoutAnyClipTheSpriteRestartsAndNothingIsScheduled) {
  auto& so = soundObject("Figure", {0, 0, 0});
  // Both places a clip can come from are cleared: the field that index 1 selects and the emitter's
  // own clip.
  so.normalSound = nullptr;
  so.object().getComponent<SoundEmitter>()->setClip(nullptr);
  frame();
  auto* sprite = so.object().getComponent<AnimatedSprite>();
  so.Activate(1);
  EXPECT_TRUE(sprite->_active);
  EXPECT_TRUE(log().contains("este no tiene sonido"));
  EXPECT_FALSE(so.isInvoking("Deactivate"));
}

// A missing "Default" state is reported with the same line as a missing sound, yet the clip plays
// and its Deactivate is still scheduled.
TEST_F(SoundObjectTest, PlayerWithoutDefaultStateWritesTheLineAndTheSoundStillEnds) {
  auto& so = soundObject("Figure", {0, 0, 0});
  world().create("Body", &so.object()).addComponent<AnimationPlayer>();
  frame();
  so.Activate(1);
  EXPECT_TRUE(log().contains("este no tiene sonido"));
  EXPECT_NE(playing(so), nullptr);
  EXPECT_TRUE(so.isInvoking("Deactivate"));
}

// Answers the OnClick message by switching the picking manager to playback mode. Set picking
// before a click can arrive, because the handler dereferences it unchecked.
class PlaybackButton : public Component {
 public:
  PickingManager* picking = nullptr;
  PlaybackButton() {
    expose("OnClick", [this] { picking->SetPlayBackMode(); });
  }
};

TEST_F(SoundObjectTest, RecordTaskRunsOnceShowsTheSliderAndClicksPlayback) {
  auto& so = soundObject("Figure", {0, 0, 0}, 1.0, 2.0, 3.0);
  auto& p = picking();
  // Nothing hands this button to the panel or the sound object; the recording task has to find it
  // in the scene when it ends.
  world().create("04 Playback").addComponent<PlaybackButton>().picking = &p;
  world().runFor(0.6);
  p.SetRecordMode();
  auto* panel = so.recPanel.get();
  auto* slider = panel->timeSlider.get();
  so.object().getComponent<SoundEmitter>()->setVolume(0.3f);
  // Both calls reach the sound object and are logged, but the second finds a recording under way
  // and starts no further task, hence the counts 2, 2 and 1.
  panel->Record();
  panel->Record();
  EXPECT_EQ(log().count("RecPanel.Record"), 2u);
  EXPECT_EQ(exactly(log(), "SoundObjecr.Record"), 2u);
  EXPECT_EQ(log().count("SoundObjecr.RecordCoroutine"), 1u);
  EXPECT_TRUE(so.recording);
  EXPECT_TRUE(slider->object().activeInHierarchy());
  EXPECT_FLOAT_EQ(slider->value(), 0);
  // Just past the 2 s of the orchestral clip, which sets the length of the recording.
  world().runFor(2.05);
  EXPECT_FALSE(so.recording);
  EXPECT_FALSE(slider->object().activeSelf());
  EXPECT_EQ(p.pickingMode, PickingManager::EPickingMode::Playback);
  // The task leaves the volume at 1, not at the 0.3 set before it began.
  EXPECT_FLOAT_EQ(so.object().getComponent<SoundEmitter>()->volume(), 1);
  click(screenOf({0, 0, 0}));
  EXPECT_EQ(playing(so), so.sampleRecordingSound.get());
  // While the clip plays the slider follows its position.
  p.SetRecordMode();
  so.Activate(2);
  world().runFor(1.5);
  // 1.5 s into the 3 s sample clip is 0.5 of the slider; the tolerance of 0.02 allows 0.06 s of
  // frame stepping.
  EXPECT_NEAR(slider->value(), 0.5f, 0.02f);
}

TEST_F(SoundObjectTest, RecordTaskWithoutPlaybackButtonStaysInRecordModeAndRestoresVolume) {
  auto& so = soundObject("Figure", {0, 0, 0}, 1.0, 1.0);
  auto& p = picking();
  world().runFor(0.6);
  p.SetRecordMode();
  so.object().getComponent<SoundEmitter>()->setVolume(0.3f);
  so.Record();
  world().runFor(1.1);
  EXPECT_EQ(p.pickingMode, PickingManager::EPickingMode::Record);
  EXPECT_FLOAT_EQ(so.object().getComponent<SoundEmitter>()->volume(), 1);
  EXPECT_FALSE(so.recording);
}

TEST_F(SoundObjectTest, RecordTaskWithoutOrchestralSoundEndsWithTheLine) {
  auto& so = soundObject("Figure", {0, 0, 0});
  so.orchestralSound = nullptr;
  frame();
  so.Record();
  EXPECT_TRUE(log().contains("este no tiene sonido"));
  EXPECT_FALSE(so.recording);
  EXPECT_EQ(world().runningTaskCount(), 0u);
  // The early end must clear the recording flag, otherwise this call would be ignored and the
  // coroutine line would be logged only once.
  so.Record();
  EXPECT_EQ(log().count("SoundObjecr.RecordCoroutine"), 2u);
}

TEST_F(SoundObjectTest, RecordTaskWithAPlayerWithoutDefaultStateEndsWithTheLine) {
  auto& so = soundObject("Figure", {0, 0, 0});
  // The orchestral clip is present here, so it is the player's missing state alone that ends the
  // task.
  world().create("Body", &so.object()).addComponent<AnimationPlayer>();
  frame();
  so.Record();
  EXPECT_TRUE(log().contains("este no tiene sonido"));
  EXPECT_FALSE(so.recording);
  EXPECT_EQ(world().runningTaskCount(), 0u);
}

TEST_F(SoundObjectTest, GetRmsIsTwiceTheRootMeanSquareOfTheLatestOutput) {
  auto& so = soundObject("Figure", {0, 0, 0}, 2.0);
  auto& sine = *so.object().getComponent<SoundEmitter>();
  frame();
  EXPECT_FLOAT_EQ(so.GetRMS(0), 0);
  so.Activate(1);  // a constant 0.5
  frames(10);
  // A constant 0.5 has a root mean square of 0.5, and twice that is 1.0.
  EXPECT_NEAR(so.GetRMS(0), 1.0f, 1e-4);
  EXPECT_NEAR(so.GetRMS(1), 1.0f, 1e-4);
  sine.setClip(SoundClip::sine("sine", 441, 0.5, 2.0));
  sine.play();
  frames(20);
  // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354; doubled it is
  // 0.5 * sqrt(2), about 0.707. The tolerance is wider than above because the measured window may
  // cut a wave short.
  EXPECT_NEAR(so.GetRMS(0), 0.5f * std::sqrt(2.0f), 5e-3);
}

TEST_F(SoundObjectTest, RecPanelFindsTheSoundObjectTwoLevelsUp) {
  auto& so = soundObject("Figure", {0, 0, 0});
  frame();
  so.EnableRecording();
  frame();
  // The fixture never assigns this reference, so the panel must have found its owner through its
  // parents.
  EXPECT_EQ(so.recPanel->soundObject.get(), &so);
}

}  // namespace
