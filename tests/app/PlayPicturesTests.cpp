#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/sdl/WindowedApp.h"
#include "tests/app/ReferencePictures.h"

namespace {

// A window size and where the 1280 x 720 frame sits in it: scaled whole, bars on the longer side.
struct PlayWindow {
  int width;
  int height;
  SDL_Rect frame;
};

// The play states one after the other, each reached from the one before by the steps of a script.
struct PlayState {
  const char* name;
  const char* steps;
};

const std::vector<PlayState>& playStates() {
  static const std::vector<PlayState> states = {
      {"play-menu", "frames 2\n"},
      {"play-sound-objects", "click Menu/SoundObjectsButton\nwait 1\n"},
      {"play-sound-objects-tapped", "click SoundObjects/Drum\nframes 15\n"},
      {"play-orchestra", "wait 1.2\nclick \"Modes/02 Orchestra\"\nclick SoundObjects/Bell\nframes 15\n"},
      {"play-record",
       "wait 2\nclick \"Modes/03 Record\"\nclick SoundObjects/Cat/PanelHolder/RecPanel/RecordButton\nframes 15\n"},
      // The recording (the cat's orchestral sound, 1.7 s) ends in playback mode.
      {"play-playback", "wait 2\nclick \"Modes/04 Playback\"\nclick SoundObjects/Bird\nframes 15\n"},
      {"play-sequencer-empty", "wait 1.5\nkey Escape\nwait 0.5\nclick Menu/SequencerButton\nwait 1\n"},
      {"play-sequencer-shapes",
       "drag Scroll/Sidebar/Circle 300 400\ndrag Scroll/Sidebar/Star 560 300\nclick Buttons/FormHigh\n"
       "drag Scroll/Sidebar/Heart 800 500\nclick Buttons/FormLong\nwait 1\n"},
      {"play-sequencer-playing", "click Buttons/Play\nwait 2\n"},
  };
  return states;
}

// The play scenes from an offline start, in a window of each size: the frame against the
// committed reference, and the window's picture against the same reference scaled into place.
class PlayPictures : public test_pictures::WindowTest, public ::testing::WithParamInterface<PlayWindow> {};

TEST_P(PlayPictures, EveryPlayStateLooksAsItsReferenceScaledIntoTheWindow) {
  const PlayWindow window = GetParam();
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  ASSERT_NO_FATAL_FAILURE(openWindow(window.width, window.height));
  const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
  const std::filesystem::path folder = VUM_APP_SCREENSHOTS;
  for (const auto& state : playStates()) {
    SCOPED_TRACE(state.name);
    drive(state.steps);
    const auto frame = folder / (std::string(state.name) + "-" + size + ".png");
    const auto shown = folder / (std::string(state.name) + "-window-" + size + ".png");
    ASSERT_TRUE(session->screenshot(frame));
    ASSERT_TRUE(session->windowScreenshot(shown));
    test_pictures::expectLikeReference(frame, state.name);
    SDL_Surface* picture = test_pictures::loadRgba(shown);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->w, window.width);
    EXPECT_EQ(picture->h, window.height);
    SDL_FreeSurface(picture);
    test_pictures::expectWindowShowsReference(shown, state.name, window.frame);
  }
}

// The reference size first, so that VUM_UPDATE_PICTURES=1 has written the references the other
// sizes are held to.
INSTANTIATE_TEST_SUITE_P(Windows, PlayPictures,
                         ::testing::Values(PlayWindow{1280, 720, {0, 0, 1280, 720}},
                                           PlayWindow{1024, 768, {0, 96, 1024, 576}},
                                           PlayWindow{2560, 1080, {320, 0, 1920, 1080}}),
                         [](const ::testing::TestParamInfo<PlayWindow>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
