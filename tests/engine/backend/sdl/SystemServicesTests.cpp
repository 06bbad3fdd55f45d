/*
 * Exercises the SDL side of the engine against the real process environment: the locale, the
 * system opener, the audio device and the font search. The locale and audio tests steer SDL
 * through environment variables, which a scope object restores when the test ends. What they check
 * is mostly held outside the test, in the device settings, the mixer of the fixture's world and
 * its log, so the order of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/backend/sdl/Assets.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/SystemServices.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/device/Device.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace engine;

// Sets environment variables for one test and puts the old values back.
class EnvironmentScope {
 public:
  void set(const char* name, const char* value) {
    // Only the first set of a name records the old value. LANG is set twice in the locale test,
    // and saving again would restore es_MX.UTF-8 instead of the value from before the test.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvironmentScope() {
    // An empty optional means the variable did not exist before, so it is removed rather than set
    // to an empty string.
    for (auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

using SdlSystemServices = testing_support::WorldTest;

TEST_F(SdlSystemServices, PreferredLocaleSetsTheDeviceCultureWhenSdlReportsOne) {
  EnvironmentScope env;
  // These three are cleared so that LANG alone decides the result, whatever the machine running
  // the test has set.
  env.set("LC_ALL", nullptr);
  env.set("LC_MESSAGES", nullptr);
  env.set("LANGUAGE", nullptr);
  env.set("LANG", "es_MX.UTF-8");
  ASSERT_EQ(sdl::preferredLocale(), std::optional<std::string>("es_MX"));
  EXPECT_TRUE(sdl::applyPreferredLocale());
  EXPECT_EQ(device::Device::cultureName(), "es-MX");

  // C.UTF-8 gives no preferred locale: the device keeps what it had.
  env.set("LANG", "C.UTF-8");
  EXPECT_EQ(sdl::preferredLocale(), std::nullopt);
  EXPECT_FALSE(sdl::applyPreferredLocale());
  EXPECT_EQ(device::Device::cultureName(), "es-MX");
}

TEST_F(SdlSystemServices, SystemOpenerTakesAddressesInSystemMode) {
  std::vector<std::string> opened;
  device::Device::setSystemOpener([&](const std::string& a) {
    opened.push_back(a);
    return false;
  });
  device::Device::setOpenMode(device::OpenMode::Record);
  EXPECT_TRUE(device::Device::openAddress("https://example.org/a"));
  EXPECT_TRUE(opened.empty()) << "Record mode only records";
  device::Device::setOpenMode(device::OpenMode::System);
  EXPECT_FALSE(device::Device::openAddress("https://example.org/b")) << "the opener's failure is the caller's answer";
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/b"});
  // Both modes record the address, so the one the opener refused counts too.
  EXPECT_EQ(device::Device::openedAddresses().size(), 2u);
}

TEST_F(SdlSystemServices, AudioFallsBackToTheDummyDriverAndQueuesMixerBlocks) {
  EnvironmentScope env;
  env.set("SDL_AUDIODRIVER", "no-such-driver");
  auto device = std::make_shared<sdl::AudioDevice>();
  ASSERT_TRUE(device->open(Mixer::kOutputRate)) << device->error();
  EXPECT_EQ(device->driver(), "dummy");
  EXPECT_TRUE(log().contains(LogLevel::Warning, "dummy audio driver"));

  Mixer::of(world()).setSink(device);
  world().step(0.1);
  EXPECT_GT(device->queuedBytes(), 0u) << "the frame's block is queued from the main loop";

  // A queue beyond the bound is dropped before the next block goes on.
  device->maxQueuedSeconds = 0.01;
  // Two floats per frame, so one block is 4 * 2 * 4410 = 35280 bytes. The second write must find
  // the first one over the bound and drop it, or up to 70560 bytes would be queued.
  std::vector<float> block(size_t{2} * 4410, 0.0f);
  device->write(block.data(), 4410, Mixer::kOutputRate);
  device->write(block.data(), 4410, Mixer::kOutputRate);
  EXPECT_LE(device->queuedBytes(), sizeof(float) * 2 * 4410);
  // The mixer gets another sink before the device closes, so no later block of this world goes to
  // a closed device.
  Mixer::of(world()).setSink(std::make_shared<HeadlessSink>());
  device->close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(SdlFonts, TheFontPackageIsFoundAndAMissingFontIsNamed) {
  const auto regular = sdl::findFontFile("DejaVuSans.ttf");
  EXPECT_EQ(regular.filename(), "DejaVuSans.ttf");
  EXPECT_TRUE(std::filesystem::is_regular_file(regular));
  try {
    sdl::findFontFile("NoSuchFace.ttf");
    ADD_FAILURE() << "a missing font was found";
  } catch (const sdl::MissingAsset& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchFace.ttf"), std::string::npos) << e.what();
  }
}

}  // namespace
