/*
 * Plays clips through emitters in a test world and compares the captured mixer output with values
 * worked out sample by sample. Stepping the world makes the mixer produce a block as long as the
 * game time passed, add up the playing emitters, apply master volume and clamp, then hand the
 * block to the sink. Ramp clips hold their own frame number, so an output sample shows which clip
 * frame was played. Sink indices count from the start of the test or the last clear, so a test
 * must keep track of the frames it has run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using audio_test::AudioTest;
using audio_test::constantClip;
using audio_test::rampClip;
using engine::Mixer;
using engine::SoundClip;
using engine::SoundEmitter;

constexpr size_t kFrameBlock = Mixer::kOutputRate / 60;  // 735 output frames per 1/60 s frame

TEST_F(AudioTest, BlocksFollowGameTimeWithoutDrift) {
  frames(60);
  world().step(1.0 / 30);
  // A step of 1/120 s is 367.5 output frames, which no block can hold. The half frame has to carry
  // over so that the two steps together give 735.
  world().step(1.0 / 120);
  world().step(1.0 / 120);
  world().step(0.0);
  ASSERT_EQ(sink->blockSizes().size(), 63u);  // an empty frame hands no block on
  EXPECT_EQ(sink->blockSizes().front(), kFrameBlock);
  EXPECT_EQ(sink->blockSizes()[60], 2 * kFrameBlock);
  EXPECT_EQ(sink->frames(), size_t(Mixer::kOutputRate) + 2 * kFrameBlock + 735);
  // Odd frame lengths: 7 frames of 1/7 s give exactly one second of output.
  sink->clear();
  for (int i = 0; i < 7; ++i) world().step(1.0 / 7);
  EXPECT_EQ(sink->frames(), size_t(Mixer::kOutputRate));
  EXPECT_EQ(sink->sampleRate(), Mixer::kOutputRate);
}

TEST_F(AudioTest, KnownSineGivesItsRmsAndVolumeScalesIt) {
  struct Case {
    float volume;
    bool mute;
    double expectedRms;
  };
  // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. Volumes outside 0 to 1 are
  // clamped, so 2 sounds like 1 and -1 is silent.
  const double sineRms = 0.5 / std::sqrt(2.0);
  const Case cases[] = {{1.0f, false, sineRms},
                        {0.5f, false, sineRms / 2},
                        {2.0f, false, sineRms},
                        {-1.0f, false, 0.0},
                        {1.0f, true, 0.0}};
  auto clip = SoundClip::sine("sine", 441, 0.5, 1.0);  // 441 Hz: whole periods in every 1/60 s
  for (const auto& c : cases) {
    sink->clear();
    SoundEmitter& e = emitterOn("e");
    e.setClip(clip);
    e.setVolume(c.volume);
    e.setMute(c.mute);
    e.play();
    // Thirty frames are 22050 output frames, or 220.5 periods of 100 frames. A whole number of
    // half periods gives the exact RMS.
    frames(30);
    EXPECT_NEAR(capturedRms(0, sink->frames()), c.expectedRms, 1e-4) << "volume " << c.volume << " mute " << c.mute;
    // A muted emitter still moves on through its clip.
    EXPECT_NEAR(e.time(), 0.5f, 1e-6f);
    // The clip lasts 1 s and would still be sounding, so the emitter must be gone before the next
    // case is measured.
    world().destroyImmediate(e.object());
  }
}

TEST_F(AudioTest, OneShotPlaysEveryFrameOfItsClipOnceAndStopsExactlyAtItsLength) {
  const int clipFrames = 30 * int(kFrameBlock);  // 0.5 s
  SoundEmitter& e = emitterOn("shot");
  e.setClip(rampClip(clipFrames));
  e.play();
  EXPECT_TRUE(e.isPlaying());
  EXPECT_EQ(e.timeSamples(), 0);
  frames(29);
  EXPECT_TRUE(e.isPlaying());
  EXPECT_EQ(e.timeSamples(), 29 * int(kFrameBlock));
  // The 30th block uses up the last clip frame exactly. The emitter must stop in this same step
  // and go back to position 0, not one block later.
  frame();
  EXPECT_FALSE(e.isPlaying());
  EXPECT_EQ(e.timeSamples(), 0);
  frames(2);
  ASSERT_EQ(sink->frames(), 32 * kFrameBlock);
  for (int k = 0; k < clipFrames; ++k) {
    ASSERT_FLOAT_EQ(sink->left(k), k / 100000.0f) << k;
    ASSERT_FLOAT_EQ(sink->right(k), k / 100000.0f) << k;
  }
  for (size_t k = clipFrames; k < sink->frames(); ++k) ASSERT_EQ(sink->left(k), 0.0f) << k;
}

TEST_F(AudioTest, ClipEndingInsideABlockStopsThereAndTheRestIsSilent) {
  SoundEmitter& e = emitterOn("short");
  e.setClip(constantClip(0.25f, 100.0 / Mixer::kOutputRate));
  e.play();
  frame();
  EXPECT_FALSE(e.isPlaying());
  // The clip holds frames 0 to 99, so index 99 is its last sample and the other 635 samples of the
  // block are silent.
  EXPECT_EQ(sink->left(99), 0.25f);
  EXPECT_EQ(sink->left(100), 0.0f);
}

TEST_F(AudioTest, LoopWrapsToTheStartAndKeepsPlaying) {
  const int clipFrames = 1000;
  SoundEmitter& e = emitterOn("loop");
  e.setClip(rampClip(clipFrames));
  e.setLoop(true);
  e.play();
  frames(6);  // 4410 frames: four and a bit passes
  EXPECT_TRUE(e.isPlaying());
  EXPECT_EQ(e.timeSamples(), 4410 % clipFrames);
  // These indices lie on both sides of the first wrap and at the end of the output: 999 plays clip
  // frame 999, 1000 plays frame 0, and 4409 plays frame 409.
  for (size_t k : {size_t(999), size_t(1000), size_t(1001), size_t(4409)})
    EXPECT_FLOAT_EQ(sink->left(k), float(k % clipFrames) / 100000.0f) << k;
  // Clearing the loop flag lets the current pass end.
  e.setLoop(false);
  // The position is 410, so 590 clip frames remain, fewer than the 735 of one block.
  frames(1);
  EXPECT_FALSE(e.isPlaying());
}

TEST_F(AudioTest, DelayedPlayStartsAfterItsGameSecondsAndCountsAsPlaying) {
  SoundEmitter& e = emitterOn("delayed");
  e.setClip(rampClip(Mixer::kOutputRate));
  e.playDelayed(0.3);
  EXPECT_TRUE(e.isPlaying());
  EXPECT_NEAR(e.pendingDelay(), 0.3, 1e-9);
  // The delay of 0.3 s is 18 frames. After 17 the emitter is still waiting at position 0; two more
  // finish the wait and play one block.
  frames(17);
  EXPECT_TRUE(e.isPlaying());
  EXPECT_EQ(e.timeSamples(), 0);
  frames(2);
  EXPECT_EQ(e.timeSamples(), int(kFrameBlock));
  const size_t start = 13230;  // 0.3 s of output
  EXPECT_EQ(sink->left(start - 1), 0.0f);
  // Clip frame 0 is itself 0 and looks like silence, so the first sample that proves the start is
  // frame 1.
  EXPECT_FLOAT_EQ(sink->left(start + 1), 1 / 100000.0f);
  EXPECT_FLOAT_EQ(sink->left(start + 734), 734 / 100000.0f);
  // A delay that is not a whole number of frames starts inside a block.
  e.stop();
  sink->clear();
  // 0.001 s is 44.1 output frames, so the clip starts at index 44: 43 is silent and 45 plays clip
  // frame 1.
  e.playDelayed(0.001);
  frame();
  EXPECT_EQ(sink->left(43), 0.0f);
  EXPECT_FLOAT_EQ(sink->left(45), 1 / 100000.0f);
}

TEST_F(AudioTest, StopAndRestart) {
  SoundEmitter& e = emitterOn("e");
  e.setClip(rampClip(Mixer::kOutputRate));
  e.play();
  frames(3);
  // Play while playing restarts from the start.
  e.play();
  frame();
  EXPECT_EQ(e.timeSamples(), int(kFrameBlock));
  // Index 3 * 735 + 1 plays clip frame 1 again; without the restart it would be frame 2206.
  EXPECT_FLOAT_EQ(sink->left(3 * kFrameBlock + 1), 1 / 100000.0f);
  e.stop();
  EXPECT_FALSE(e.isPlaying());
  EXPECT_EQ(e.time(), 0.0f);
  frame();
  EXPECT_EQ(sink->left(4 * kFrameBlock + 10), 0.0f);
  // A position set while stopped is where the next play begins.
  e.setTime(0.5f);
  // Unlike a play during playback, which goes back to 0, a play from rest keeps the position set
  // here.
  EXPECT_EQ(e.timeSamples(), Mixer::kOutputRate / 2);
  e.play();
  frame();
  const int halfSecond = Mixer::kOutputRate / 2;
  EXPECT_FLOAT_EQ(sink->left(5 * kFrameBlock), halfSecond / 100000.0f);
  // Changing the clip stops the old sound.
  e.setClip(constantClip(0.5f, 1));
  EXPECT_FALSE(e.isPlaying());
  EXPECT_EQ(e.timeSamples(), 0);
}

TEST_F(AudioTest, ClipAtAnotherRateIsResampledToItsOwnLength) {
  // 1 s at 22050 Hz lasts 60 frames of output and is interpolated between its frames.
  SoundEmitter& e = emitterOn("half-rate");
  e.setClip(rampClip(22050, 22050));
  e.play();
  frames(30);
  EXPECT_NEAR(e.time(), 0.5f, 1e-6f);
  frames(29);
  EXPECT_TRUE(e.isPlaying());
  frame();
  EXPECT_FALSE(e.isPlaying());
  // Each output frame moves the clip on by half a frame. Output 200 falls on clip frame 100, and
  // output 201 lies midway between 100 and 101.
  EXPECT_FLOAT_EQ(sink->left(200), 100 / 100000.0f);
  EXPECT_FLOAT_EQ(sink->left(201), 100.5f / 100000.0f);
}

TEST_F(AudioTest, StereoClipKeepsItsChannelsApart) {
  SoundEmitter& e = emitterOn("stereo");
  e.setClip(SoundClip::generate("lr", 2, Mixer::kOutputRate, 1, [](double, int c) { return c == 0 ? 0.25f : -0.5f; }));
  e.setVolume(0.5f);
  e.play();
  frame();
  EXPECT_FLOAT_EQ(sink->left(100), 0.125f);
  EXPECT_FLOAT_EQ(sink->right(100), -0.25f);
  std::vector<float> right(64);
  // The emitter's own output already includes its volume: -0.5 * 0.5 = -0.25.
  ASSERT_TRUE(e.getOutputData(right, 1));
  EXPECT_FLOAT_EQ(right[63], -0.25f);
}

TEST_F(AudioTest, EmittersAreSummedThenClamped) {
  for (const char* name : {"a", "b"}) {
    SoundEmitter& e = emitterOn(name);
    e.setClip(constantClip(0.75f, 1));
    e.play();
  }
  // Created but not yet played, so it adds nothing to the first block.
  SoundEmitter& neg = emitterOn("c");
  neg.setClip(constantClip(-0.375f, 1));
  frame();
  EXPECT_FLOAT_EQ(sink->left(10), 1.0f);  // 1.5 clamped
  neg.play();
  frame();
  // The clamp must follow the whole sum. Cutting 1.5 to 1 before adding -0.375 would give 0.625
  // here.
  EXPECT_FLOAT_EQ(sink->left(kFrameBlock + 10), 1.0f);  // 1.125 clamped
  for (auto* e : world().findObjectsOfType<SoundEmitter>()) e->setVolume(0.5f);
  frame();
  // Halving all three volumes brings the sum to 1.125 / 2 = 0.5625, below the clamp.
  EXPECT_FLOAT_EQ(sink->left(2 * kFrameBlock + 10), 0.5625f);
}

TEST_F(AudioTest, LatestOutputSamplesAreTheNewestOfTheChannelOldestFirst) {
  SoundEmitter& e = emitterOn("e");
  std::vector<float> out(4086, -1.0f);
  // Nothing produced yet: silence.
  ASSERT_TRUE(e.getOutputData(out, 0));
  for (float s : out) ASSERT_EQ(s, 0.0f);

  e.setClip(rampClip(Mixer::kOutputRate));
  e.setVolume(0.5f);
  e.play();
  frames(10);  // 7350 frames played
  ASSERT_TRUE(e.getOutputData(out, 0));
  // The buffer ends with the newest sample: out[0] is clip frame 3264 and the last entry is 7349,
  // at half volume.
  for (size_t k = 0; k < out.size(); ++k) ASSERT_FLOAT_EQ(out[k], 0.5f * float(7350 - 4086 + k) / 100000.0f) << k;
  // More than is kept: the front is silence.
  std::vector<float> big(SoundEmitter::kOutputHistory + 10);
  e.getOutputData(big, 0);
  EXPECT_EQ(big[9], 0.0f);
  EXPECT_FLOAT_EQ(big.back(), 0.5f * 7349 / 100000.0f);
  // Still right once the kept history has wrapped around.
  frames(20);
  ASSERT_TRUE(e.getOutputData(out, 0));
  for (size_t k = 0; k < out.size(); ++k) ASSERT_FLOAT_EQ(out[k], 0.5f * float(22050 - 4086 + k) / 100000.0f) << k;

  // After the sound ends the latest output drains to silence.
  e.stop();
  frame();
  e.getOutputData(out, 0);
  // One silent block fills only the last 735 entries, so the front still holds sound. Ten more
  // blocks exceed the 4086 entries and clear it.
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_NE(out.front(), 0.0f);
  frames(10);
  e.getOutputData(out, 0);
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

// With one emitter the mix is its output, so the captured mix says what its latest output must be.
// The emitter only counts the silence after a sound and writes it out when the next sound comes,
// and sums squares per chunk as it records; both must agree with the samples at every turn.
TEST_F(AudioTest, LatestOutputAndItsEnergyFollowSoundsSilencesAndOddBlocks) {
  SoundEmitter& e = emitterOn("e");
  const size_t history = SoundEmitter::kOutputHistory;
  // Rebuilds the expected output from the sink and compares samples and energy for both channels.
  // The sink is never cleared in this test, so its newest frame is also the emitter's newest.
  auto check = [&](const char* when) {
    for (int channel = 0; channel < 2; ++channel) {
      // Lengths just around 64, one block, and up to and beyond the kept history, so that sums
      // starting at different places in the history are tried.
      for (size_t n :
           {size_t(1), size_t(63), size_t(64), size_t(65), kFrameBlock, size_t(4086), history, history + 10}) {
        std::vector<float> expected(n, 0.0f);
        const size_t total = sink->frames();
        for (size_t k = 0; k < n; ++k) {
          const size_t back = n - k;  // 1 for the newest
          // Samples older than the history, or from before the first block, count as silence.
          if (back <= history && back <= total)
            expected[k] = channel == 0 ? sink->left(total - back) : sink->right(total - back);
        }
        std::vector<float> out(n, -1.0f);
        ASSERT_TRUE(e.getOutputData(out, channel));
        ASSERT_EQ(out, expected) << when << ", channel " << channel << ", " << n << " samples";
        double energy = 0;
        for (float s : expected) energy += double(s) * s;
        // The tolerance is mostly relative, as energies differ widely with length; the small fixed
        // part covers energies near zero.
        EXPECT_NEAR(e.outputEnergy(n, channel), energy, 1e-12 * energy + 1e-18)
            << when << ", channel " << channel << ", " << n << " samples";
      }
    }
  };
  // Left rises as t / 4 and right falls as t / 8, so swapped channels would show. Over 3 s the
  // peak is 0.75, which keeps the mixer's clamp from making the mix differ from the emitter's
  // output.
  const auto stereo = SoundClip::generate("lr", 2, Mixer::kOutputRate, 3,
                                          [](double t, int c) { return float(c == 0 ? t : -t / 2) / 4; });
  check("before any sound");
  e.setClip(stereo);
  e.play();
  frame();
  check("after the first block");
  frames(25);
  check("once the history has wrapped");
  e.stop();
  frame();
  check("a block after the sound stopped");
  frame();
  e.play();
  frame();
  check("a sound after a silence shorter than the history");
  // Called during playback. 0.005 s is 220.5 output frames, so the new start falls inside the
  // 735-frame block.
  e.playDelayed(0.005);
  frame();
  check("a delayed start within a block");
  e.setMute(true);
  frame();
  // Unmuting before the check changes nothing already recorded, since no frame runs in between.
  e.setMute(false);
  check("a muted block");
  e.stop();
  frames(30);
  check("a silence longer than the history");
  e.play();
  frame();
  check("a sound after it");
  e.setClip(rampClip(22050, 22050));
  e.setLoop(true);
  // Fifty clip frames remain at half speed, so the wrap comes after about 100 output frames,
  // inside the first of the three blocks.
  e.setTimeSamples(22000);
  e.play();
  frames(3);
  check("a resampled clip looping over its end");
  // A position equal to the clip length is accepted. A looping emitter goes on from there, while
  // the one-shot below ends in its next block.
  e.setTimeSamples(e.clip()->samples());
  frame();
  EXPECT_TRUE(e.isPlaying());
  check("a looping clip set to its very end");
  e.setLoop(false);
  e.setTimeSamples(e.clip()->samples());
  frame();
  EXPECT_FALSE(e.isPlaying());
  check("a one-shot set to its very end");
  e.setClip(stereo);
  e.play();
  // A single step of 0.5 s gives one block of 22050 frames, more than the history keeps, so only
  // its tail may remain.
  world().step(0.5);
  check("a block longer than the history");
  EXPECT_EQ(e.outputEnergy(8, 2), 0.0);
  // The one error comes from asking for channel 2 above; nothing earlier in the test may have
  // logged any.
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(AudioTest, OutputOfAnotherChannelIsAnErrorNotACrash) {
  SoundEmitter& e = emitterOn("e");
  std::vector<float> out(8, 1.0f);
  EXPECT_FALSE(e.getOutputData(out, 2));
  EXPECT_FALSE(e.getOutputData(out, -1));
  // A refused call still overwrites the caller's buffer with silence, so old contents are not
  // taken for output.
  for (float s : out) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 2u);
}

TEST_F(AudioTest, PlayWithoutAClipLogsAnErrorAndPlaysNothing) {
  SoundEmitter& e = emitterOn("Silent");
  e.play();
  e.playDelayed(1);
  EXPECT_FALSE(e.isPlaying());
  frame();
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "\"Silent\" has no clip to play"));
  // The immediate and the delayed play each report the missing clip.
  EXPECT_EQ(log().count("has no clip to play"), 2u);
}

TEST_F(AudioTest, DeactivatingOrDisablingStopsTheSoundAndAnInactiveEmitterCannotStart) {
  SoundEmitter& e = emitterOn("e");
  // The clip lasts 2 s, so silence in the blocks below can come only from stopping, not from the
  // clip's end.
  e.setClip(constantClip(0.5f, 2));
  e.play();
  frame();
  e.object().setActive(false);
  EXPECT_FALSE(e.isPlaying());
  frame();
  EXPECT_EQ(sink->left(kFrameBlock + 5), 0.0f);
  e.play();
  EXPECT_FALSE(e.isPlaying());
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "not active"));

  e.object().setActive(true);
  e.play();
  frame();
  EXPECT_EQ(sink->left(2 * kFrameBlock + 5), 0.5f);
  e.setEnabled(false);
  EXPECT_FALSE(e.isPlaying());
  // Disabling also takes the emitter out of the mixer's list.
  EXPECT_EQ(Mixer::of(world()).emitterCount(), 0u);
}

TEST_F(AudioTest, DestroyedEmitterLeavesTheMixer) {
  SoundEmitter& e = emitterOn("e");
  e.setClip(constantClip(0.5f, 2));
  e.play();
  frame();
  world().destroy(e.object());
  frame();
  frame();
  EXPECT_EQ(Mixer::of(world()).emitterCount(), 0u);
  // Two frames run after destroy and only the second is checked, so the test leaves open what the
  // block in between holds.
  EXPECT_EQ(sink->left(2 * kFrameBlock + 5), 0.0f);
}

TEST(AudioMixer, EachWorldHasItsOwnMixerForItsLifetime) {
  auto a = std::make_unique<engine::World>();
  auto b = std::make_unique<engine::World>();
  Mixer& ma = Mixer::of(*a);
  EXPECT_EQ(&Mixer::of(*a), &ma);
  EXPECT_NE(&Mixer::of(*b), &ma);
  // Destroying one world must not take the other's mixer with it.
  a.reset();
  EXPECT_NE(Mixer::find(*b), nullptr);
  b.reset();
}

}  // namespace

namespace {

// The master volume and mute act on the mixed output, over every emitter's own volume; clipping
// comes after them, so a loud mix turned down is not distorted.
TEST_F(AudioTest, MasterVolumeAndMuteScaleTheWholeMix) {
  struct Case {
    float master;
    bool muted;
    double expectedRms;
  };
  const double sineRms = 0.5 / std::sqrt(2.0);
  // Two equal sines in phase add up to twice the RMS, with a peak of 1 that just avoids the clamp.
  // A master of 2 is limited to 1, and NaN must also leave the mix at full volume.
  const Case cases[] = {{1.0f, false, 2 * sineRms}, {0.25f, false, sineRms / 2}, {0.0f, false, 0.0},
                        {0.7f, true, 0.0},          {2.0f, false, 2 * sineRms},  {std::nanf(""), false, 2 * sineRms}};
  auto clip = engine::SoundClip::sine("sine", 441, 0.5, 1.0);
  for (const auto& c : cases) {
    sink->clear();
    auto& mixer = engine::Mixer::of(world());
    // The mixer outlives the cases, so both settings are written each time; otherwise the mute of
    // one case would silence the next.
    mixer.setVolume(c.master);
    mixer.setMuted(c.muted);
    engine::SoundEmitter& a = emitterOn("a");
    engine::SoundEmitter& b = emitterOn("b");
    for (auto* e : {&a, &b}) {
      e->setClip(clip);
      e->play();
    }
    frames(30);
    EXPECT_NEAR(capturedRms(0, sink->frames()), c.expectedRms, 1e-4) << "master " << c.master << " muted " << c.muted;
    world().destroyImmediate(a.object());
    world().destroyImmediate(b.object());
  }
}

}  // namespace
