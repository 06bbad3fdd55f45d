/*
 * Checks sound clips that are read from WAV files, found through the resource root, built from
 * samples or generated by a function. The fixture gives each test a temporary folder and removes
 * it afterwards. Input files are assembled by a local writer, so reading is tested apart from
 * saving, and a separate test sends a clip through both. Failed loads and refused samples must
 * give a null clip and log an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/storage/Storage.h"
#include "tests/support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::SoundClip;

// A PCM WAV file of 16-bit samples, written byte by byte so the reader is checked against the
// format itself rather than against the library that reads it.
std::string wav16(int channels, int rate, const std::vector<int16_t>& samples) {
  std::string out;
  // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
  };
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes, so 36 of them count,
  // plus the data. Four samples give 36 + 8 = 44.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(uint16_t(channels));
  u32(uint32_t(rate));
  // Bytes per second, then bytes per frame below: stereo at 22050 Hz gives 88200 and 4.
  u32(uint32_t(rate * channels * 2));
  u16(uint16_t(channels * 2));
  u16(16);
  out += "data";
  u32(dataBytes);
  // The cast keeps the bit pattern of negative samples: -32768 becomes 0x8000 and is written as 00
  // 80.
  for (int16_t s : samples) u16(uint16_t(s));
  return out;
}

class SoundClipTest : public testing_support::WorldTest {
 protected:
  // The process id keeps test processes running at the same time out of each other's folders.
  SoundClipTest() : dir(fs::temp_directory_path() / ("vum-clips-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~SoundClipTest() override { fs::remove_all(dir); }

  // The name may contain a subfolder, but that folder must already exist.
  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path p = dir / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is handed to a loader.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  fs::path dir;
};

TEST_F(SoundClipTest, ReadsWavFramesAsFloats) {
  struct Case {
    int channels;
    int rate;
    std::vector<int16_t> pcm;
    std::vector<float> expected;
  };
  // Samples are divided by 32768, so -32768 gives exactly -1 while the largest positive value
  // stays just below 1.
  const Case cases[] = {
      {1, 8000, {0, 16384, -32768, 32767}, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
      {2, 22050, {8192, -8192, 0, 16384}, {0.25f, -0.25f, 0.0f, 0.5f}},
  };
  for (const auto& c : cases) {
    auto clip = SoundClip::loadFile(write("Tone.wav", wav16(c.channels, c.rate, c.pcm)));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Tone");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    // The count is in frames, not single values: four values in two channels are 2 frames.
    EXPECT_EQ(clip->samples(), int(c.pcm.size()) / c.channels);
    const size_t frames = c.pcm.size() / c.channels;
    EXPECT_FLOAT_EQ(clip->length(), float(frames) / c.rate);
    ASSERT_EQ(clip->data().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->data()[i], c.expected[i]) << i;
  }
}

TEST_F(SoundClipTest, SavedWavReadsBackWithinSixteenBitsAndClipsBeyondFullScale) {
  auto clip = SoundClip::fromSamples("Made", 2, 22050, {0.5f, -0.25f, 1.5f, -2.0f, 0.001f, 0.0f});
  ASSERT_TRUE(clip->saveWav(dir / "Made.wav"));
  auto back = SoundClip::loadFile(dir / "Made.wav");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->channels(), 2);
  EXPECT_EQ(back->frequency(), 22050);
  const float expected[] = {0.5f, -0.25f, 1.0f, -1.0f, 0.001f, 0.0f};
  ASSERT_EQ(back->data().size(), 6u);
  // The tolerance is one 16-bit step. It also covers full scale, where 1.5 is cut to a largest
  // storable value of 32767 / 32768.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(back->data()[i], expected[i], 1.0 / 32768) << i;
  EXPECT_FALSE(clip->saveWav(dir / "no-such-folder" / "x.wav"));
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "could not be written"));
}

TEST_F(SoundClipTest, MissingOrBrokenFilesGiveNoClipAndAnError) {
  EXPECT_EQ(SoundClip::loadFile(dir / "nothing.wav"), nullptr);
  EXPECT_EQ(SoundClip::loadFile(write("junk.wav", "RIFF but not really a sound")), nullptr);
  // One error per failed load, both for the absent file and for the one with a bad header.
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "nothing.wav"));
}

TEST_F(SoundClipTest, LoadsPackagedSoundsByPathWithoutExtension) {
  fs::create_directories(dir / "Sounds");
  write("Sounds/Click.wav", wav16(1, 44100, {0, 16384}));
  // The root has to be set before loadResource, which resolves its path below it.
  engine::storage::Resources::setRoot(dir);
  auto clip = SoundClip::loadResource("Sounds/Click");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Click");
  EXPECT_FLOAT_EQ(clip->data()[1], 0.5f);
  EXPECT_EQ(SoundClip::loadResource("Sounds/Missing"), nullptr);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "\"Sounds/Missing\" not found"));
}

TEST_F(SoundClipTest, GeneratedClips) {
  auto sine = SoundClip::sine("beep", 1000, 0.8, 0.25, 8000);
  ASSERT_NE(sine, nullptr);
  EXPECT_EQ(sine->samples(), 2000);
  EXPECT_FLOAT_EQ(sine->length(), 0.25f);
  // At 8000 Hz a 1000 Hz period is 8 samples, so sample 2 is the peak and sample 4 the zero
  // crossing.
  EXPECT_NEAR(sine->sample(2, 0), 0.8f, 1e-6f);  // a quarter period in
  EXPECT_NEAR(sine->sample(4, 0), 0.0f, 1e-6f);

  // The function is called with the time and the channel: 0.05 s at 100 Hz gives 5 frames, and
  // frame 3 lies at t = 0.03.
  auto lr = SoundClip::generate("lr", 2, 100, 0.05, [](double t, int c) { return float(c == 0 ? t : -t); });
  ASSERT_EQ(lr->samples(), 5);
  EXPECT_FLOAT_EQ(lr->sample(3, 0), 0.03f);
  EXPECT_FLOAT_EQ(lr->sample(3, 1), -0.03f);

  // Samples that are not whole frames, or a rate of 0, are refused.
  EXPECT_EQ(SoundClip::fromSamples("odd", 2, 44100, {0.1f, 0.2f, 0.3f}), nullptr);
  EXPECT_EQ(SoundClip::fromSamples("norate", 1, 0, {0.1f}), nullptr);
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 2u);
  auto ok = SoundClip::fromSamples("ok", 2, 44100, {0.1f, 0.2f});
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->samples(), 1);
}

}  // namespace
