/*
 * Drives the app's scenes with scripts, draws the state reached into a PNG and checks the colours
 * of chosen points. Each test calls drive() to reach its state, then shoot(), which fills
 * `surface`, and then at(), which reads from it. Points count from the bottom left as in the
 * scripts, so the coordinates of a drag can be checked directly. Flat areas are compared with
 * near(), while areas whose exact shade is not pinned are judged by how their channels relate.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounts/LoginPanel.h"
#include "accounts/RegisterPanel.h"
#include "app/AssetCatalog.h"
#include "app/ParentsCornerPanel.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/device/Device.h"
#include "engine/device/ParentGate.h"
#include "tests/app/ReferencePictures.h"
#include "tests/support/OfflineApp.h"
#include "ui/ParentGatePanel.h"
#include "ui/VumAppUI.h"

namespace {

// Signed ints, so that differences between channels can go below zero.
struct Rgb {
  int r, g, b;
};

// The app's scenes driven to a state by a headless script, then drawn once by the windowed
// backend into a PNG in the build folder, which the test reads back.
class AppScreenshot : public testing_support::OfflineAppTest {
 protected:
  void SetUp() override {
    // The check comes before the base set-up, so on a skip nothing of the app is started.
    if (!test_pictures::windowsCanOpen())
      GTEST_SKIP() << "No video driver (system, offscreen, dummy) can be opened here";
    OfflineAppTest::SetUp();
  }
  void TearDown() override {
    // The surface is still null when the test was skipped or ended before its picture was loaded.
    if (surface) SDL_FreeSurface(surface);
    OfflineAppTest::TearDown();
  }

  void shoot(const std::string& name, int width = 1280, int height = 720) {
    engine::sdl::WindowOptions options;
    options.referenceResolution = {1280, 720};
    options.windowWidth = width;
    options.windowHeight = height;
    options.sound = false;
    options.screenshotFile = std::filesystem::path(VUM_APP_SCREENSHOTS) / (name + ".png");
    options.screenshotAfter = 0.05;
    std::filesystem::create_directories(options.screenshotFile->parent_path());
    // A picture left by an earlier run is removed, so a run that writes none cannot pass on the
    // old one.
    std::filesystem::remove(*options.screenshotFile);
    ASSERT_EQ(engine::sdl::runWindowed(world, options), 0);
    surface = test_pictures::loadRgba(*options.screenshotFile);
    ASSERT_TRUE(surface) << IMG_GetError();
  }

  // A screen point of the frame (origin bottom-left, as the scripts give them).
  Rgb at(int x, int y) const {
    // Rows are stored from the top, so y is flipped: in a picture 720 high, y = 0 reads row 719
    // and y = 600 reads row 119.
    const int row = surface->h - 1 - y;
    const auto* p = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(row) * surface->pitch +
                    static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2]};
  }

  // Each channel may be off by the tolerance on its own: for a wanted green of 235, 227 to 243
  // pass. The result carries both colours, so a failing check prints them.
  static ::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 8) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << "), expected about ("
                                         << want.r << "," << want.g << "," << want.b << ")";
  }

  // Owned by the fixture: shoot() fills it without freeing an earlier one, so a test shoots once.
  SDL_Surface* surface = nullptr;
};

// Multiplies a picture's colour by a tint, as the renderer does.
Rgb tinted(Rgb c, float r, float g, float b) {
  // Rounds to the nearest whole value: the plate {255, 248, 225} tinted by 1, 0.97 and 0.88
  // becomes {255, 241, 198}.
  return {static_cast<int>(std::lround(c.r * r)), static_cast<int>(std::lround(c.g * g)),
          static_cast<int>(std::lround(c.b * b))};
}

TEST_F(AppScreenshot, LogInPanelOverTheMenu) {
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  // The panel is opened by a direct call, and the script that follows runs the app on before it
  // types into the name field.
  Qerto::Framework::UI::VumAppUI::Instance()->loginPanel->Show(0);
  drive("wait 1\ntype Platform/Canvas/LoginPanel/PanelLoginPanel/UserName ana\n");
  shoot("login-panel");
  const Rgb menuBackground{255, 235, 179};
  EXPECT_TRUE(near(at(100, 600), menuBackground)) << "the menu's plane behind the panel";
  EXPECT_TRUE(near(at(360, 360), tinted({255, 248, 225}, 1.0f, 0.97f, 0.88f))) << "the panel's plate";
  const Rgb button = at(600, 230);
  // Green has to lead red, and blue by more than 40, which leaves the exact shade open.
  EXPECT_TRUE(button.g > button.r && button.g > button.b + 40)
      << "the green log-in button: " << button.r << "," << button.g << "," << button.b;
  EXPECT_TRUE(near(at(820, 410), {255, 255, 255})) << "the name field's white box, right of the typed name";
}

// The gate over the menu after a store link was tapped, two digits typed; the answer is not on it.
TEST_F(AppScreenshot, ParentGateOverTheMenu) {
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  // Has to come before the address is opened, so that the request meets the gate.
  engine::device::ParentGate::setRequired(true);
  engine::device::Device::openAddress("https://store.example/vumplay");
  drive("wait 1\n");
  auto& gate = *Qerto::Framework::UI::VumAppUI::Instance()->parentGatePanel;
  // Typed after the last script, so the picture shows the gate with the entry unfinished.
  gate.TypeDigit(4);
  gate.TypeDigit(2);
  shoot("parent-gate");
  EXPECT_TRUE(near(at(100, 600), {255, 235, 179})) << "the menu's plane beside the gate";
  EXPECT_TRUE(near(at(640, 50), tinted({255, 248, 225}, 1.0f, 0.97f, 0.88f))) << "the gate's plate below the pad";
  const Rgb key = at(470, 380);
  EXPECT_TRUE(key.g > key.r + 40) << "a key of the pad: " << key.r << "," << key.g << "," << key.b;
  // With two digits typed the address must still be held back, so none is recorded as opened.
  EXPECT_TRUE(engine::device::Device::openedAddresses().empty());
}

TEST_F(AppScreenshot, ParentsCornerOverTheMenu) {
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  app::ParentsCornerPanel::Open();
  // The volume is lowered before muting, and the mute box is then looked at for its red check.
  drive(
      "wait 1\nclick Platform/Canvas/ParentsCornerPanel/PanelParentsCornerPanel/VolumeDown\n"
      "toggle Platform/Canvas/ParentsCornerPanel/PanelParentsCornerPanel/Mute on\n");
  shoot("parents-corner");
  EXPECT_TRUE(near(at(150, 600), {255, 235, 179})) << "the menu's plane beside the corner";
  EXPECT_TRUE(near(at(1000, 430), tinted({255, 248, 225}, 1.0f, 0.97f, 0.88f))) << "the corner's plate";
  const Rgb mute = at(620, 430);
  EXPECT_TRUE(mute.r > mute.g + 60) << "the mute box's red check: " << mute.r << "," << mute.g << "," << mute.b;
}

TEST_F(AppScreenshot, SoundObjectSceneWithItsFiguresOnThePlane) {
  drive("wait 6\nclick Menu/SoundObjectsButton\nwait 0.5\n");
  shoot("sound-objects");
  EXPECT_TRUE(near(at(440, 360), {140, 217, 255})) << "the background plane between the figures";
  // A point on each figure's body, clear of its face and outline, from its centre.
  const int xs[] = {240, 640, 1040};
  // Offsets from each centre in the order of kFigures; a change in that order or in the artwork
  // needs new values here.
  const int body[6][2] = {{-40, -11}, {22, -24}, {-42, -22}, {-2, 20}, {0, 8}, {6, 2}};
  for (size_t i = 0; i < 6; ++i) {
    const auto& f = app::assets::kFigures[i];
    SCOPED_TRACE(std::string(f.name));
    // For i = 4 this is the middle column of the lower row: x = 640 + 0 and y = 256 + 8.
    EXPECT_TRUE(near(at(xs[i % 3] + body[i][0], (i < 3 ? 510 : 256) + body[i][1]), {f.color.r, f.color.g, f.color.b}));
  }
  EXPECT_TRUE(near(at(838, 70), {102, 187, 106})) << "the playback mode button, left of its speaker";
}

TEST_F(AppScreenshot, SoundObjectsInRecordModeWithATappedFigure) {
  // Record mode is chosen before the cat is tapped, and the extra frames let the scene react
  // before the picture is taken.
  drive(
      "wait 6\nclick Menu/SoundObjectsButton\nwait 0.5\nclick \"Modes/03 Record\"\nclick SoundObjects/Cat\nframes "
      "15\n");
  shoot("sound-objects-record");
  // The dot is looked for 124 to the right of the figure's centre, here at x = 764. The drum's
  // centre lies 400 further left and in the upper row, so its dot is at x = 364.
  EXPECT_TRUE(near(at(640 + 124, 256), {229, 57, 53})) << "the red dot of the cat's record button, right of it";
  EXPECT_TRUE(near(at(640 - 400 + 124, 510), {229, 57, 53})) << "the drum's";
}

TEST_F(AppScreenshot, SequencerWithShapesOnTheTimeline) {
  // The long form is clicked after the diamond is dropped and changes that shape, while the star
  // dropped earlier keeps its place and colour.
  drive(
      "wait 6\nclick Menu/SequencerButton\nwait 0.5\n"
      "drag Scroll/Sidebar/Star 400 300\n"
      "drag Scroll/Sidebar/Diamond 700 450\nclick Buttons/FormLong\nwait 2\n");
  shoot("sequencer");
  EXPECT_TRUE(near(at(400, 300), {139, 195, 74})) << "the star where it was dropped";
  // The point lies 40 left of where the diamond was dropped, at x = 660, and shows its length.
  EXPECT_TRUE(near(at(700 - 40, 450), {0, 188, 212})) << "the long diamond reaches out to the left";
  EXPECT_TRUE(near(at(840, 160), {255, 255, 242})) << "the timeline band";
  EXPECT_TRUE(near(at(20, 20), {204, 237, 199})) << "the scene's background outside the timeline";
}

TEST_F(AppScreenshot, MenuButtonsShowWhereTheyLead) {
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  shoot("menu");
  EXPECT_TRUE(near(at(360, 360), {255, 167, 38})) << "the orange plate of the figures' button";
  // Written as offsets from the screen's centre: the button's centre is at x = 640 - 280 = 360,
  // and the drum is looked for 80 left of it and 60 below, at 280, 300.
  EXPECT_TRUE(near(at(640 - 280 - 80, 360 - 60), {236, 64, 122})) << "the drum on it";
  EXPECT_TRUE(near(at(640 + 280 - 110, 360 + 20), {255, 255, 242})) << "the timeline on the sequencer's button";
}

TEST_F(AppScreenshot, SequencerPlayingShowsStop) {
  // The picture has to fall while the sequence is still playing, so the last wait and the
  // positions of the shapes belong together.
  drive(
      "wait 6\nclick Menu/SequencerButton\nwait 0.5\n"
      "drag Scroll/Sidebar/Circle 300 200\ndrag Scroll/Sidebar/Heart 520 520\nclick Buttons/FormHigh\n"
      "drag Scroll/Sidebar/Moon 700 380\nclick Buttons/Play\nwait 3.8\n");
  shoot("sequencer-playing");
  // The point lies 44 left of the button's centre at 840, on the plate beside its symbol.
  EXPECT_TRUE(near(at(840 - 44, 60), {239, 83, 80})) << "the play button's red Stop plate";
  EXPECT_TRUE(near(at(300, 200), {244, 67, 54})) << "the circle on the timeline";
}

// The window scales the frame whole, with bars on the longer side: on a 4:3 tablet and a 21:9
// screen the frame is drawn as in the reference window, its controls in place, nothing cut off.
class AppScreenshotOnScreen : public AppScreenshot, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(AppScreenshotOnScreen, SequencerFrameKeepsItsLayout) {
  const auto [width, height] = GetParam();
  drive("wait 6\nclick Menu/SequencerButton\nwait 0.5\ndrag Scroll/Sidebar/Circle 300 200\n");
  // The size is part of the name, so the instances of this test write separate files.
  shoot("sequencer-" + std::to_string(width) + "x" + std::to_string(height), width, height);
  // The picture has the reference size whatever the window's, so the points below hold for each
  // screen.
  ASSERT_EQ(surface->w, 1280);
  ASSERT_EQ(surface->h, 720);
  EXPECT_TRUE(near(at(300, 200), {244, 67, 54})) << "the circle on the timeline";
  EXPECT_TRUE(near(at(1152 - 40, 64), {41, 182, 246})) << "the scroll-down button, bottom right";
  EXPECT_TRUE(near(at(64 - 36, 656), {120, 144, 156})) << "the back button, top left";
  // Points 4 pixels from the edge would show a bar or a cut if the frame did not fill the picture.
  EXPECT_TRUE(near(at(640, 4), {204, 237, 199})) << "the scene's background along the bottom edge";
  EXPECT_TRUE(near(at(1276, 360), {204, 237, 199})) << "and along the right edge";
}

// The reference's own 16:9, then a narrower screen, which needs bars above and below, and a wider
// one, which needs them at the sides.
INSTANTIATE_TEST_SUITE_P(Screens, AppScreenshotOnScreen,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2560, 1080}));

TEST_F(AppScreenshot, RegistrationPanelOverTheMenu) {
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  Qerto::Framework::UI::VumAppUI::Instance()->registerPanel->Show(0);
  drive("wait 1\n");
  shoot("registration-panel");
  EXPECT_TRUE(near(at(40, 360), {255, 235, 179})) << "the menu's plane beside the wide panel";
  EXPECT_TRUE(near(at(640, 240), tinted({255, 248, 225}, 1.0f, 0.97f, 0.88f))) << "the plate between the columns";
  const Rgb create = at(560, 80);
  // Only green against blue is checked, which tells the button from a white or grey area.
  EXPECT_TRUE(create.g > create.b + 40) << "the register button at the bottom: " << create.r << "," << create.g << ","
                                        << create.b;
  const Rgb link = at(800, 290);
  // High red with low blue is enough for orange; green is left open.
  EXPECT_TRUE(link.r > 200 && link.b < 80) << "the orange terms link: " << link.r << "," << link.g << "," << link.b;
  EXPECT_TRUE(near(at(740, 380), {255, 255, 255})) << "the privacy toggle's white box";
}

}  // namespace
