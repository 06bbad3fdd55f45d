/*
 * Checks the scale and sound feedback of buttons and the typing sound of input fields. The fixture
 * sends pointer presses through the event dispatcher, so hit testing, the interactable flags and
 * the click event take part as in real use. Tests then advance the world's clock and read the
 * scale, the emitter and the click count.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundClip.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Camera.h"
#include "tests/support/WorldFixture.h"
#include "ui/ButtonScale.h"
#include "ui/ButtonSound.h"
#include "ui/InputFieldOnValueChangeSound.h"

namespace {

using namespace engine;
using namespace engine::canvas;
using Qerto::Framework::UI::ButtonScale;
using Qerto::Framework::UI::ButtonSound;
using Qerto::Framework::UI::InputFieldOnValueChangeSound;

// A button filling a canvas, with both feedback components, pressed through the dispatcher.
class Feedback : public testing_support::WorldTest {
 protected:
  Feedback() {
    // The button fills the canvas, so with this screen size the point (640, 360) used by press()
    // and release() is its centre.
    Camera::setScreenSize({1280, 720});
    dispatcher = &world().create("EventSystem").addComponent<EventDispatcher>();
    auto& canvas = world().create("Canvas");
    canvas.addComponent<Canvas>();
    panel = &world().create("Panel", &canvas);
    // Sits on the parent, so a test can switch off the group and the button's own flag separately.
    group = &panel->addComponent<InteractionGroup>();
    auto& o = world().create("Button", panel);
    o.addComponent<RectTransform>().place({0, 0}, {1, 1}, {}, {});
    o.addComponent<Image>();
    button = &o.addComponent<Button>();
    button->onClick.subscribe([this] { ++clicks; });
    scaler = &o.addComponent<ButtonScale>();
    sound = &o.addComponent<ButtonSound>();
    sound->audioClip = SoundClip::sine("tap", 880, 0.5, 0.5);
    sound->volume = 0.4f;
  }
  Vec3 scale() const { return button->transform().localScale(); }
  void press() { dispatcher->pointerDown({640, 360}); }
  void release() { dispatcher->pointerUp({640, 360}); }

  EventDispatcher* dispatcher;
  SceneObject* panel;
  InteractionGroup* group;
  Button* button;
  ButtonScale* scaler;
  ButtonSound* sound;
  int clicks = 0;
};

TEST_F(Feedback, PressGrowsTheControlAndReleaseReversesFromWhereItIs) {
  press();
  frames(3);  // 0.05 s
  Vec3 before = scale();
  EXPECT_GT(before.x, 1.0f);
  EXPECT_LT(before.x, 1.125f);
  release();
  EXPECT_EQ(scale(), before);  // no jump: the shrink starts from the current scale
  float peak = before.x;
  // Seven frames take 0.117 s, just short of the 0.125 s shrink, and the eighth reaches 0.133 s.
  // The peak proves that the growth stopped at the release and did not run on towards its target.
  for (int i = 0; i < 7; ++i) {
    frame();
    peak = std::max(peak, scale().x);
  }
  EXPECT_LT(peak, 1.125f);
  EXPECT_NE(scale(), Vec3::one());
  frame();  // t reaches 0.125 s
  EXPECT_EQ(scale(), Vec3::one());
  EXPECT_EQ(clicks, 1);
}

// 0.2 s outlasts the animation. The exact comparison requires the last step to set the target
// itself and not a value close to it.
TEST_F(Feedback, HeldPressEndsAtExactlyTheTargetScale) {
  press();
  world().runFor(0.2);
  EXPECT_EQ(scale(), scaler->to);
}

// A blocked group suppresses the click but not the scale and sound; switching off the button's own
// flag suppresses all three.
TEST_F(Feedback, FeedbackReadsOnlyTheControlsOwnFlag) {
  struct Case {
    bool groupOn, ownOn;
    bool feedback, click;
  };
  for (Case c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "group " << c.groupOn << " own " << c.ownOn);
    group->interactable = c.groupOn;
    button->interactable = c.ownOn;
    button->transform().setLocalScale(Vec3::one());
    // The tap lasts 0.5 s but a case takes 0.4 s, so without this stop its sound would run into
    // the next case and spoil the check there.
    sound->cachedAudioSource().stop();
    clicks = 0;
    press();
    world().runFor(0.2);
    EXPECT_EQ(scale() == scaler->to, c.feedback);
    EXPECT_EQ(sound->cachedAudioSource().isPlaying(), c.feedback);
    release();
    world().runFor(0.2);
    EXPECT_EQ(scale(), Vec3::one());
    EXPECT_EQ(clicks, c.click ? 1 : 0);
  }
}

// The press sets clip and volume at once; the delay then counts down from 0.3 s to zero before the
// clip is heard.
TEST_F(Feedback, PressSoundTakesVolumeClipAndDelay) {
  sound->delay = 0.3f;
  press();
  auto& emitter = sound->cachedAudioSource();
  EXPECT_EQ(emitter.clip(), sound->audioClip);
  EXPECT_FLOAT_EQ(emitter.volume(), 0.4f);
  EXPECT_NEAR(emitter.pendingDelay(), 0.3, 1e-3);
  world().runFor(0.3);
  EXPECT_NEAR(emitter.pendingDelay(), 0.0, 1e-3);
  EXPECT_TRUE(emitter.isPlaying());
}

// A missing clip on a button is reported as an error when it is pressed, not silently ignored.
TEST_F(Feedback, PressWithoutClipLogsAnErrorAndPlaysNothing) {
  sound->audioClip = nullptr;
  press();
  EXPECT_FALSE(sound->cachedAudioSource().isPlaying());
  EXPECT_FALSE(log().texts(LogLevel::Error).empty());
}

TEST_F(Feedback, InputFieldClicksOnEveryChangeAlsoFromCode) {
  auto& o = world().create("Field");
  auto& field = o.addComponent<InputField>();
  auto& click = o.addComponent<InputFieldOnValueChangeSound>();
  click.audioClip = SoundClip::sine("key", 1200, 0.5, 0.05);
  field.setText("a");
  EXPECT_TRUE(click.cachedAudioSource().isPlaying());
  EXPECT_EQ(click.cachedAudioSource().clip(), click.audioClip);
  // Twice the length of the 0.05 s clip, so the second change has to start the sound anew.
  world().runFor(0.1);
  EXPECT_FALSE(click.cachedAudioSource().isPlaying());
  field.setText("ab");
  EXPECT_TRUE(click.cachedAudioSource().isPlaying());

  // Without an input field on its object it says so instead of failing later.
  world().create("Lonely").addComponent<InputFieldOnValueChangeSound>();
  EXPECT_TRUE(log().contains(LogLevel::Error, "InputFieldOnValueChangeSound on 'Lonely' has no input field"));
}

}  // namespace
