#include <gtest/gtest.h>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "platform/VumAppSplash.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;
using engine::canvas::Image;
using engine::canvas::RectTransform;
using engine::canvas::Text;

class Splash : public testing_support::WorldTest {
 protected:
  Splash() {
    auto& canvas = world().create("Canvas");
    canvas.addComponent<canvas::Canvas>();
    splashObject = &world().create("Splash", &canvas);
    splash = &splashObject->addComponent<VumAppSplash>();
    first = &splashObject->addComponent<SoundEmitter>();
    first->setClip(SoundClip::sine("first", 440, 0.5, 0.3));
    auto& wiperObject = world().create("Wiper", splashObject);
    wiperRect = &wiperObject.addComponent<RectTransform>();
    splash->wiper = Ref<Image>(&wiperObject.addComponent<Image>());
    splash->text = Ref<Text>(&world().create("Title", splashObject).addComponent<Text>());
    auto& faderObject = world().create("Fader", splashObject);
    splash->fader = Ref<Image>(&faderObject.addComponent<Image>());
    second = &faderObject.addComponent<SoundEmitter>();
    second->setClip(SoundClip::sine("second", 660, 0.5, 0.3));
  }
  float faderAlpha() const { return splash->fader->color.a; }
  float textAlpha() const { return splash->text->color.a; }

  SceneObject* splashObject;
  VumAppSplash* splash;
  SoundEmitter* first;
  SoundEmitter* second;
  RectTransform* wiperRect;
};

TEST_F(Splash, PlaysItsStepsAndIsDoneOnlyAfterTheFadeOut) {
  frame();  // first activation: the animation starts now
  const double start = world().time().time();
  // Runs up to the first frame at or after the given time since the start.
  auto at = [&](double seconds) {
    while (world().time().time() - start < seconds - 1e-9) frame();
  };
  EXPECT_FLOAT_EQ(faderAlpha(), 1.0f);
  EXPECT_EQ(wiperRect->offsetMin(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(textAlpha(), 0.0f);
  EXPECT_FLOAT_EQ(splash->text->color.r, 212.0f / 255.0f);
  EXPECT_FLOAT_EQ(splash->text->color.b, 150.0f / 255.0f);

  at(0.45);
  EXPECT_GT(faderAlpha(), 0.0f);
  EXPECT_FALSE(first->isPlaying());
  at(0.5);
  EXPECT_FLOAT_EQ(faderAlpha(), 0.0f);  // opened over 0.5 s
  EXPECT_TRUE(first->isPlaying());
  at(0.65);
  EXPECT_EQ(wiperRect->offsetMin(), (Vec2{170, 0}));
  at(1.14);
  EXPECT_EQ(wiperRect->offsetMin(), (Vec2{311, 0}));
  EXPECT_FLOAT_EQ(textAlpha(), 0.0f);
  at(1.47);
  EXPECT_FALSE(splash->wiper->object().activeSelf());
  EXPECT_TRUE(second->isPlaying());
  at(2.0);
  EXPECT_NEAR(textAlpha(), 0.5f, 0.02f);  // the title fades in from 1.5 s to 2.5 s
  at(2.6);
  EXPECT_FLOAT_EQ(textAlpha(), 1.0f);

  // Done about 4.96 s after the start (waits and fades end on whole frames), not before the
  // screen is black again.
  while (!splash->donePlaying && world().time().time() - start < 6) {
    EXPECT_TRUE(splashObject->activeSelf());
    frame();
  }
  double took = world().time().time() - start;
  EXPECT_TRUE(splash->donePlaying);
  EXPECT_GE(took, 4.96 - 1e-6);
  EXPECT_LT(took, 5.05);
  EXPECT_FLOAT_EQ(faderAlpha(), 1.0f);
  EXPECT_FALSE(splashObject->activeSelf());
}

TEST_F(Splash, LongFramesTakeFewerStepsButStillFinish) {
  for (int i = 0; i < 40 && !splash->donePlaying; ++i) frame(0.2);
  EXPECT_TRUE(splash->donePlaying);
  // t went 0, 0.4, 0.8: the last alpha set is that of the last t not above 1.
  EXPECT_FLOAT_EQ(faderAlpha(), 0.8f);
  EXPECT_FLOAT_EQ(textAlpha(), 1.0f);
}

TEST_F(Splash, MissingSoundsAreReportedAndTheSplashStillEnds) {
  world().destroyImmediate(*first);
  world().runFor(6);
  EXPECT_TRUE(splash->donePlaying);
  EXPECT_TRUE(log().contains(LogLevel::Error, "no sound emitter for the first sound"));
}

}  // namespace
