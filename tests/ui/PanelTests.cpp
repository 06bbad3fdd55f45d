/*
 * Checks how a panel is shown and hidden: the start step, the delays, the pop animations, the
 * sounds and the order of the hooks. RecordingPanel notes what the panel looked like inside its
 * hooks, since that state is gone by the time a test regains control. makePanel() also runs the
 * first frame, so tests begin with a panel that has already started. The frame rate is set through
 * the step length, which makes the timing limits exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/SoundClip.h"
#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"
#include "ui/PanelBase.h"

namespace {

using namespace engine;
using Qerto::Framework::UI::PanelBase;

// Records when its hooks ran and what the panel looked like then.
class RecordingPanel : public PanelBase {
 public:
  int starts = 0, shows = 0, hides = 0;
  int64_t showFrame = -1;
  bool soundPlayingAtShow = false;
  // Starts at a scale that hiding does not produce, so a hook that did not run cannot pass for one
  // that saw zero.
  Vec3 scaleAtHide{-1, -1, -1};
  bool activeAtHide = false;

  void OnStart() override { ++starts; }
  void OnShow() override {
    ++shows;
    showFrame = world().time().frameCount();
    // True only if the show clip is already playing when the hook runs, which pins the order of
    // sound first and hook second.
    soundPlayingAtShow = cachedAudioSource().isPlaying() && cachedAudioSource().clip() == showAudioCLip;
  }
  void OnHide() override {
    ++hides;
    scaleAtHide = transform().localScale();
    activeAtHide = object().activeSelf();
  }
};

class Panels : public testing_support::WorldTest {
 protected:
  RecordingPanel& makePanel(bool startsHidden = true) {
    auto& o = world().create("Panel");
    auto& p = o.addComponent<RecordingPanel>();
    // Must be set before the frame() below, because the start step reads it.
    p.startsHidden = startsHidden;
    p.showAudioCLip = SoundClip::sine("show", 440, 0.5, 0.2);
    p.hideAudioClip = SoundClip::sine("hide", 220, 0.5, 0.2);
    frame();  // the start step
    return p;
  }
  Vec3 scale(const PanelBase& p) const { return p.transform().localScale(); }
};

TEST_F(Panels, StartHidesOrShowsThePanelAfterItsStartHook) {
  auto& hidden = makePanel(true);
  EXPECT_EQ(hidden.starts, 1);
  EXPECT_FALSE(hidden.object().activeSelf());

  auto& shown = makePanel(false);
  EXPECT_EQ(shown.starts, 1);
  EXPECT_TRUE(shown.object().activeSelf());
  world().runFor(0.6);
  EXPECT_EQ(shown.shows, 1);
  EXPECT_EQ(scale(shown), Vec3::one());
}

// The number of frames depends on the rate, but the end scale must not: it has to be exactly one
// even when the last step overshoots the end time.
TEST_F(Panels, ShowAnimatesOnLaterFramesAndEndsAtExactlyOneAtAnyFrameRate) {
  for (double fps : {60.0, 30.0, 24.0, 7.0}) {
    SCOPED_TRACE(fps);
    auto& p = makePanel();
    const double dt = 1.0 / fps;
    // A scale other than zero or one, so the next check proves that Show() itself resets it.
    p.object().transform().setLocalScale({0.3f, 0.3f, 0.3f});
    p.Show(0);
    EXPECT_EQ(scale(p), Vec3::zero());
    EXPECT_TRUE(p.object().activeSelf());
    EXPECT_EQ(p.shows, 0);
    EXPECT_FALSE(p.cachedAudioSource().isPlaying());

    frame(dt);
    EXPECT_EQ(p.shows, 1);
    EXPECT_TRUE(p.soundPlayingAtShow);
    double start = world().time().time();
    float peak = 0;
    // The 2 s limit keeps a broken animation from looping here for ever.
    while (scale(p) != Vec3::one() && world().time().time() - start < 2) {
      frame(dt);
      peak = std::max(peak, scale(p).x);
    }
    double took = world().time().time() - start;
    EXPECT_EQ(scale(p), Vec3::one());
    // The last frame whose t is below 0.5 s still animates; the next sets (1, 1, 1).
    EXPECT_GE(took, 0.5 - 1e-6);
    // The animation ends on the first frame at or after 0.5 s. At 7 frames per second that is the
    // fourth, at 0.571 s, below the limit of 0.643 s.
    EXPECT_LT(took, 0.5 + dt - 1e-6);
    EXPECT_GT(peak, 1.0f);  // the overshoot of the pop-in
    if (fps == 60.0) {
      EXPECT_NEAR(took, 0.5, 1e-6);  // 30 frames
    }
    world().destroyImmediate(p.object());
  }
}

// Shows a panel from its per-frame step, as a panel's own control handler would.
class ShowFromUpdate : public Component {
 public:
  PanelBase* panel = nullptr;
  int64_t calledInFrame = -1;

 protected:
  void update() override {
    // calledInFrame doubles as the mark that Show() has been called, so the panel is shown once.
    if (!panel || calledInFrame >= 0) return;
    calledInFrame = world().time().frameCount();
    panel->Show(0);
  }
};

TEST_F(Panels, ShowCalledDuringAFrameStillBeginsOnALaterFrame) {
  auto& p = makePanel();
  auto& caller = world().create("Caller").addComponent<ShowFromUpdate>();
  caller.panel = &p;
  // One frame for the caller to call Show() and one for the panel to begin.
  frames(2);
  ASSERT_GE(caller.calledInFrame, 0);
  EXPECT_EQ(p.showFrame, caller.calledInFrame + 1);
}

TEST_F(Panels, ShowWithDelayKeepsThePanelInvisibleUntilTheDelayIsOver) {
  auto& p = makePanel();
  p.Show(1.5f);
  // Stops one frame short of the delay, so the single frame() below crosses it.
  world().runFor(1.5 - 1.0 / 60);
  EXPECT_TRUE(p.object().activeSelf());
  EXPECT_EQ(scale(p), Vec3::zero());
  EXPECT_EQ(p.shows, 0);
  frame();
  EXPECT_EQ(p.shows, 1);
  EXPECT_TRUE(p.cachedAudioSource().isPlaying());
}

TEST_F(Panels, HideEndsAtZeroAndCallsOnHideBeforeDeactivating) {
  auto& p = makePanel();
  p.Show(0);
  world().runFor(0.6);
  p.Hide();
  EXPECT_EQ(p.cachedAudioSource().clip(), p.hideAudioClip);
  EXPECT_TRUE(p.cachedAudioSource().isPlaying());
  // Runs 29 of the 30 frames of the pop-out, so the hook must not have run and the scale is still
  // above zero.
  world().runFor(0.5 - 1.0 / 60);
  EXPECT_EQ(p.hides, 0);
  EXPECT_GT(scale(p).x, 0.0f);
  frame();  // t reaches 0.5 s on the 30th frame
  EXPECT_EQ(p.hides, 1);
  EXPECT_EQ(p.scaleAtHide, Vec3::zero());
  EXPECT_TRUE(p.activeAtHide);
  EXPECT_FALSE(p.object().activeSelf());

  // Hiding a hidden panel starts nothing and changes nothing visible.
  p.Hide();
  world().runFor(1);
  EXPECT_EQ(p.hides, 1);
  EXPECT_EQ(scale(p), Vec3::zero());
}

// The hide deactivates the panel at 0.5 s. Running on to 2 s shows that the unfinished pop-in does
// not bring the scale back afterwards.
TEST_F(Panels, AHideEndingDuringAShowLeavesThePanelHidden) {
  auto& p = makePanel();
  p.Show(0.2f);
  p.Hide();  // ends at 0.5 s, while the pop-in runs from 0.2 s to 0.7 s
  world().runFor(2);
  EXPECT_EQ(p.shows, 1);
  EXPECT_EQ(p.hides, 1);
  EXPECT_FALSE(p.object().activeSelf());
  EXPECT_EQ(scale(p), Vec3::zero());
}

TEST_F(Panels, ShowOnAShownPanelRestartsThePopInAndHideWorksByName) {
  auto& p = makePanel();
  p.Show(0);
  world().runFor(0.6);
  p.Show(0);
  EXPECT_EQ(scale(p), Vec3::zero());
  world().runFor(0.6);
  EXPECT_EQ(p.shows, 2);
  EXPECT_EQ(scale(p), Vec3::one());

  p.invoke("Hide", 1.0);
  // 1.0 s until the call by name plus 0.5 s of pop-out, with 0.1 s to spare.
  world().runFor(1.6);
  EXPECT_EQ(p.hides, 1);
  EXPECT_FALSE(p.object().activeSelf());
}

// Clips are optional on a panel: leaving them out logs no error, and the emitter is created all
// the same.
TEST_F(Panels, APanelWithoutClipsPlaysNothingAndGetsAnEmitter) {
  auto& o = world().create("Bare");
  auto& p = o.addComponent<RecordingPanel>();
  frame();
  p.Show(0);
  world().runFor(0.6);
  EXPECT_NE(o.getComponent<SoundEmitter>(), nullptr);
  EXPECT_FALSE(p.cachedAudioSource().isPlaying());
  EXPECT_TRUE(log().texts(LogLevel::Error).empty());
}

TEST(PanelCurves, KeysAndEasingBetweenThem) {
  EXPECT_FLOAT_EQ(PanelBase::showCurve.evaluate(0.25f), 1.25f);
  EXPECT_FLOAT_EQ(PanelBase::showCurve.evaluate(0.5f), 0.875f);
  // Half-way between the keys at 0 and 0.25, the value is half-way between 0 and 1.25.
  EXPECT_FLOAT_EQ(PanelBase::showCurve.evaluate(0.125f), 0.625f);  // s = 0.5 eases to the middle
  EXPECT_FLOAT_EQ(PanelBase::hideCurve.evaluate(0.4f), 1.25f);
  EXPECT_FLOAT_EQ(PanelBase::hideCurve.evaluate(1.0f), 0.0f);
  // Past the last key the curve holds its end value, so a late frame cannot push the scale below
  // zero.
  EXPECT_FLOAT_EQ(PanelBase::hideCurve.evaluate(2.0f), 0.0f);
}

}  // namespace
