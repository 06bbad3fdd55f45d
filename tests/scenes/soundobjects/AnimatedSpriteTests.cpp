/*
 * Tests a sprite animation that steps through a list of indices into sprite names as frame time
 * gathers. Start-up checks the data and may begin playing, Play shows the first entry, and later
 * updates advance the position, then loop or halt at the end. The tests choose the length of each
 * frame, so they can land exactly on or just past the frame time of 1 / FPS.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/widgets/SpriteWidget.h"
#include "scenes/soundobjects/AnimatedSprite.h"
#include "scenes/soundobjects/TestButton.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class AnimatedSpriteTest : public testing_support::WorldTest {
 protected:
  // The object stays inactive while its fields are filled in, because start-up checks the names
  // and frames; the closing frame lets that happen. Each sprite has its own size, so the widget's
  // width tells whether it was resized to fit.
  AnimatedSprite& make(std::vector<int> frames, bool loop = true, int fps = 30) {
    auto& o = world().create("Figure");
    o.setActive(false);
    auto& sprite = o.addComponent<SpriteWidget>();
    auto atlas = std::make_shared<Atlas>("a", 64, 64);
    atlas->addSprite("a", 10, 20);
    atlas->addSprite("b", 30, 40);
    atlas->addSprite("c", 50, 60);
    sprite.setAtlas(atlas);
    auto& anim = o.addComponent<AnimatedSprite>();
    anim.SpriteNames = {"a", "b", "c"};
    anim.Frames = std::move(frames);
    anim.Loop = loop;
    anim.FPS = fps;
    o.setActive(true);
    frame();
    return anim;
  }
  static const std::string& shown(AnimatedSprite& a) { return a._uiSprite->spriteName(); }
};

TEST_F(AnimatedSpriteTest, AdvancesOnlyOnceMoreThanAFrameTimeHasGathered) {
  auto& a = make({0, 1, 2});
  a.Play();
  EXPECT_EQ(shown(a), "a");
  EXPECT_EQ(a._uiSprite->width(), 100);  // Play sets the name without the pixel-perfect step
  frame(1.0 / 30);                       // exactly one frame time: not more
  EXPECT_EQ(a._position, 0);
  // The gathered time carries over: 1/30 s plus 0.001 s is now more than one frame time.
  frame(0.001);
  EXPECT_EQ(a._position, 1);
  EXPECT_EQ(shown(a), "b");
  EXPECT_EQ(a._uiSprite->width(), 30);
  // A long frame still advances one step.
  frame(1.0);
  EXPECT_EQ(a._position, 2);
}

TEST_F(AnimatedSpriteTest, LoopsOrHaltsOnTheLastFrame) {
  auto& looping = make({0, 1, 2});
  looping.Play();
  // At 30 FPS a frame time is 0.0333 s, so each 0.04 s step advances once: 0, 1, 2 and back to 0.
  for (int i = 0; i < 3; ++i) frame(0.04);
  EXPECT_EQ(looping._position, 0);
  EXPECT_TRUE(looping._active);
  EXPECT_EQ(shown(looping), "a");

  auto& once = make({0, 2});
  once.Loop = false;
  once.Play();
  frame(0.04);
  EXPECT_EQ(shown(once), "c");
  frame(0.04);
  EXPECT_FALSE(once._active);
  // Halting puts the position back to 0 but leaves the last sprite on show, so the two disagree
  // here.
  EXPECT_EQ(once._position, 0);
  EXPECT_EQ(shown(once), "c");
}

TEST_F(AnimatedSpriteTest, PauseTrueRunsAndPauseFalseHalts) {
  auto& a = make({0, 1, 2});
  a.Play();
  frame(0.04);
  // The argument means run, not pause: false holds position 1 although 0.04 s would be enough to
  // advance.
  a.Pause(false);
  frame(0.04);
  EXPECT_EQ(a._position, 1);
  a.Stop();
  EXPECT_FALSE(a._active);
  a.Pause(true);
  frame(0.04);
  EXPECT_EQ(a._position, 1);
}

TEST_F(AnimatedSpriteTest, MissingOrOutOfRangeDataWarnsAndIgnoresPlay) {
  struct Case {
    std::vector<int> frames;
    bool warns;
  };
  // With three names the valid indices are 0 to 2, so 3 and -1 are refused like an empty list. The
  // order is free, as {2, 1} shows.
  for (const Case& c : {Case{{}, true}, Case{{0, 3}, true}, Case{{0, -1}, true}, Case{{2, 1}, false}}) {
    log().clear();
    auto& a = make(c.frames);
    EXPECT_EQ(
        log().contains(LogLevel::Warning,
                       "Either SpriteNames or Frames is missing data. The script will not display any animation."),
        c.warns);
    a.Play();
    EXPECT_EQ(a._active, !c.warns);
    frame(0.04);
  }
}

TEST_F(AnimatedSpriteTest, PlayOnStartAndTestButton) {
  auto& o = world().create("Figure");
  o.setActive(false);
  o.addComponent<SpriteWidget>();
  auto& a = o.addComponent<AnimatedSprite>();
  a.SpriteNames = {"x"};
  a.Frames = {0};
  a.PlayOnStart = true;
  o.setActive(true);
  frame();
  EXPECT_TRUE(a._active);
  EXPECT_FLOAT_EQ(a._rate, 1.0f / 30);

  auto& b = world().create("Btn").addComponent<TestButton>();
  // The handler is reached by its name as a string, so renaming the method would break the button
  // without a compile error.
  b.object().sendMessage("PrintBtn");
  EXPECT_TRUE(log().contains("Print"));
}

}  // namespace
