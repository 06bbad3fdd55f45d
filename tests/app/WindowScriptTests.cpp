/*
 * Drives the app from text scripts inside the test process, passing the steps through a window and
 * its event handling, and checks exit code, output and saved pictures. The shared helper writes
 * the script to a temporary folder, starts the app with a window driver in place of a headless
 * one, and returns what it printed. Tests then read that output by script line number or load the
 * screenshots. The last test takes the headless runner instead, to pin down the refusal there. The
 * window tests are skipped where no video driver opens.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Layout.h"
#include "app/WindowDriver.h"
#include "engine/core/StaticState.h"
#include "tests/app/AppRun.h"
#include "tests/app/ReferencePictures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

namespace {

using testing_support::TestCertificates;
using testing_support::TestServer;

// The app as its executable runs it in the window, with a script.
apptest::Run runInWindow(testing_support::TempFolder& temp, const std::string& script,
                         std::vector<std::string> extra = {}) {
  // The app runs in this process, so its static state would carry over from one test to the next.
  // It is reset before the run and again after it, once the output has been copied out.
  engine::StaticState::resetAll();
  const auto file = temp / "script.txt";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the app reads it.
  std::ofstream(file) << script;
  std::vector<std::string> args{
      "--script",    file.string(),     "--data",           (temp / "data").string(),
      "--resources", VUM_APP_RESOURCES, "--active-session", (temp / "active-session").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::ostringstream out, err;
  apptest::Run r;
  // The last argument supplies the window driver. Without a script to run it returns 1, so such a
  // run fails instead of waiting in an open window.
  r.code = app::runApp(args, out, err,
                       [](engine::World& world, const app::AppOptions&, std::ostream&, const std::function<void()>&,
                          const app::ScriptInWindow& runScript) {
                         engine::sdl::WindowOptions options;
                         options.referenceResolution = app::layout::kReferenceResolution;
                         options.sound = false;
                         options.openAddresses = false;
                         return runScript ? app::runScriptInWindow(world, options, runScript) : 1;
                       });
  r.out = out.str();
  r.err = err.str();
  engine::StaticState::resetAll();
  return r;
}

TEST(WindowScript, ClicksGoThroughTheWindowAndScreenshotsShowTheFrameOfTheStep) {
  if (!test_pictures::windowsCanOpen()) GTEST_SKIP() << "No video driver (system, offscreen, dummy) can be opened here";
  testing_support::TempFolder temp;
  const auto menu = temp / "menu.png", scene = temp / "scene.png";
  auto r = runInWindow(temp,
                       "wait 6\nexpect-log Scene 1 laid out\nscreenshot " + menu.string() +
                           "\nclick Menu/SoundObjectsButton\nwait 0.5\nscreenshot " + scene.string() + "\nquit\n",
                       {"--site-url", "http://127.0.0.1:1"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The first entry spells out its pair type, which lets the second use plain braces.
  for (const auto& [file, rgb] : {std::pair{menu, SDL_Color{255, 235, 179, 255}}, {scene, {140, 217, 255, 255}}}) {
    SCOPED_TRACE(file.string());
    SDL_Surface* s = test_pictures::loadRgba(file);
    ASSERT_TRUE(s) << IMG_GetError();
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    // Between the figures, and between the menu's buttons.
    const auto* p = static_cast<const Uint8*>(s->pixels) + ptrdiff_t{360} * s->pitch + ptrdiff_t{640} * 4;
    // The pixel read is row 360, column 640 at four bytes each, the centre of a 1280x720 frame.
    // The tolerance of 8 accepts 171 to 187 for the menu's blue of 179.
    EXPECT_NEAR(p[0], rgb.r, 8);
    EXPECT_NEAR(p[1], rgb.g, 8);
    EXPECT_NEAR(p[2], rgb.b, 8);
    // The colour checks are EXPECTs, which don't return early, so the surface is freed even when
    // one fails.
    SDL_FreeSurface(s);
  }
}

// A macro rather than a constant, so that the compiler joins it with the neighbouring string
// literals; it ends in a slash, ready for a control's name.
#define LOGIN "Platform/Canvas/LoginPanel/PanelLoginPanel/"

// The keys through the window's own events: Tab to the password, typed text masked there,
// Shift-Tab back, Return pressing the log-in button.
TEST(WindowScript, KeysAndTypedTextGoThroughTheWindow) {
  if (!test_pictures::windowsCanOpen()) GTEST_SKIP() << "No video driver (system, offscreen, dummy) can be opened here";
  TestCertificates certificates;
  TestServer api(certificates);
  TestServer site;
  site.reply("/", {200, "ok", "text/plain"});
  const std::string kApi = "/wsmobile/v1";
  // A null version lets the start go on to the log-in panel, which the script needs by its second
  // line.
  api.reply(kApi + "/game/validate_version", {200, R"({"s":0,"m":"No hay version nueva","version":null})"});
  const std::string base = api.origin() + kApi;
  testing_support::TempFolder temp;
  // clang-format off
  auto r = runInWindow(temp,
      "wait 6\n"                                    // 1
      "type " LOGIN "UserName ana\n"                // 2
      "key Tab\n"                                   // 3
      "dump " LOGIN "Password\n"                    // 4
      "type " LOGIN "Password pw1\n"                // 5
      "dump " LOGIN "Password/Text\n"               // 6
      "key Shift+Tab\n"                             // 7
      "dump " LOGIN "UserName\n"                    // 8
      "key Return\n"                                // 9
      "frames 3\n"                                  // 10
      "dump Platform/Canvas/AlertPanel\n"           // 11
      "quit\n",
      {"--site-url", site.origin(), "--development-url", base, "--production-url", base,
       "--ca-file", certificates.caFile().string()});
  // clang-format on
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The argument of dumpAfter is the script line of the dump, as numbered beside the steps above;
  // inserting a step shifts these numbers.
  EXPECT_TRUE(r.dumpAfter(4).find("InputField.isFocused=true") != std::string::npos) << r.dumpAfter(4);
  // Three typed characters give three stars, and the newline in the pattern rules out a longer
  // text.
  EXPECT_TRUE(r.dumpAfter(6).find("Text.text=***\n") != std::string::npos) << r.dumpAfter(6);
  EXPECT_TRUE(r.dumpAfter(8).find("InputField.isFocused=true") != std::string::npos) << r.dumpAfter(8);
  EXPECT_TRUE(r.dumpAfter(11).find("activeSelf=true") != std::string::npos) << "Return logged in\n" << r.dumpAfter(11);
  // This searches all of standard output, not just the dump of the field.
  EXPECT_EQ(r.out.find("pw1"), std::string::npos) << "the password is never printed";
}

TEST(WindowScript, AHeadlessRunRefusesAScreenshotSayingWhy) {
  apptest::AppRunner app;
  auto r = app.run("screenshot shot.png\nquit\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("FAILED  line 1: screenshot: a headless run draws no frames"), std::string::npos) << r.out;
}

}  // namespace
