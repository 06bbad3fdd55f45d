/*
 * Runs the app headless on short scripts and checks the start-up, the sound objects, the
 * sequencer, the bundled demos and the app recommendations by the text it prints. A typical test
 * joins kStartUp, its own steps and quit into one script, hands it to AppRunner::run, asserts exit
 * code 0 and then searches the dumps. dumpAfter(n) takes the number of the script line that
 * dumped, which is why the steps carry numbers in comments. Runs of one AppRunner share its
 * folder, so a second run finds what the first one saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/HeadlessRunner.h"
#include "tests/app/AppRun.h"

using apptest::AppRunner;
using apptest::kStartUp;

namespace {

TEST(AppStartUp, OfflineStartUpReachesThePlayMenuWithTheDefaultPlayer) {
  AppRunner app;
  auto r = app.run(std::string("frames 1\n") + "dump Platform/Canvas/Splash\n"  // line 2
                   + kStartUp +
                   "expect-log initialized in offline mode\n"
                   "dump Menu/SoundObjectsButton\n"  // line 6
                   "dump Platform/Canvas/Splash\n"   // line 7
                   "quit\n");
  // An ASSERT, because the dumps below mean little once the script has failed; both streams go
  // into the message to show where it stopped.
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(r.dumpAfter(2).find("activeInHierarchy=true") != std::string::npos) << "the splash plays first";
  EXPECT_TRUE(r.has("console Session started: ")) << "debug console lines are printed";
  EXPECT_TRUE(r.has("console Player ID: 0"));
  EXPECT_TRUE(r.dumpAfter(6).find("SpriteWidget.spriteName=MenuSounds") != std::string::npos) << r.dumpAfter(6);
  EXPECT_TRUE(r.dumpAfter(7).find("activeSelf=false") != std::string::npos) << "the splash is over";
  EXPECT_TRUE(std::filesystem::exists(app.temp / "data")) << "the data folder given is the one used";
}

TEST(SoundObjectScene, EveryModePlaysTheSoundItSays) {
  AppRunner app;
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SoundObjectsButton\n"                              // 3
                   "wait 0.5\n"                                                   // 4
                   "click \"Modes/01 Normal\"\n"                                  // 5
                   "click SoundObjects/Drum\n"                                    // 6
                   "dump SoundObjects/Drum SoundObjects/Drum/Particles\n"         // 7
                   "wait 1.2\n"                                                   // 8
                   "dump SoundObjects/Drum SoundObjects/Drum/Particles\n"         // 9
                   "click \"Modes/02 Orchestra\"\n"                               // 10
                   "click SoundObjects/Bell\n"                                    // 11
                   "dump SoundObjects/Bell\n"                                     // 12
                   "wait 2.2\n"                                                   // 13
                   "click \"Modes/03 Record\"\n"                                  // 14
                   "dump SoundObjects/Frog/PanelHolder/RecPanel\n"                // 15
                   "click SoundObjects/Frog/PanelHolder/RecPanel/RecordButton\n"  // 16
                   "wait 1.6\n"                                                   // 17
                   "dump PickingManager\n"                                        // 18
                   "dump SoundObjects/Frog/PanelHolder/RecPanel\n"                // 19
                   "click SoundObjects/Frog\n"                                    // 20
                   "dump SoundObjects/Frog\n"                                     // 21
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(7).find("SoundEmitter.clip=Drum_normal"), std::string::npos) << r.dumpAfter(7);
  EXPECT_NE(r.dumpAfter(7).find("SoundEmitter.isPlaying=true"), std::string::npos);
  EXPECT_NE(r.dumpAfter(7).find("ParticleEmitter.emission=true"), std::string::npos) << "particles while it sounds";
  EXPECT_NE(r.dumpAfter(9).find("SoundEmitter.isPlaying=false"), std::string::npos) << "the 1 s sound is over";
  EXPECT_NE(r.dumpAfter(9).find("ParticleEmitter.emission=false"), std::string::npos);
  EXPECT_NE(r.dumpAfter(12).find("SoundEmitter.clip=Bell_orchestral"), std::string::npos) << r.dumpAfter(12);
  EXPECT_NE(r.dumpAfter(15).find("activeInHierarchy=true"), std::string::npos) << "record mode shows the record panels";
  EXPECT_TRUE(r.has("RecPanel.Record"));
  // No step clicks the playback button, so the mode must have changed by itself when the recording
  // ended.
  EXPECT_NE(r.dumpAfter(18).find("PickingManager.pickingMode=Playback"), std::string::npos)
      << "the recording ends in playback mode through the \"04 Playback\" button" << r.dumpAfter(18);
  EXPECT_NE(r.dumpAfter(19).find("activeInHierarchy=false"), std::string::npos) << "playback hides the record panels";
  // The clip's suffix tells the modes apart: _normal and _orchestral in the checks above, _sample
  // for the recording played back.
  EXPECT_NE(r.dumpAfter(21).find("SoundEmitter.clip=Frog_sample"), std::string::npos) << r.dumpAfter(21);
  EXPECT_NE(r.dumpAfter(21).find("SoundEmitter.isPlaying=true"), std::string::npos);
}

// A recording figure strikes its recording pose for as long as the record task runs (the frog's
// orchestral sound, 1.4 s), then rests on its idle frames again; tapped afterwards it
// plays its animation's frames, the pose not among them.
TEST(SoundObjectScene, ARecordingFigureShowsItsRecordingPose) {
  AppRunner app;
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SoundObjectsButton\n"                              // 3
                   "wait 0.5\n"                                                   // 4
                   "click \"Modes/03 Record\"\n"                                  // 5
                   "click SoundObjects/Frog/PanelHolder/RecPanel/RecordButton\n"  // 6
                   "frames 2\n"                                                   // 7
                   "dump SoundObjects/Frog SoundObjects/Bell\n"                   // 8
                   "wait 1\n"                                                     // 9
                   "dump SoundObjects/Frog\n"                                     // 10
                   "wait 0.6\n"                                                   // 11
                   "dump SoundObjects/Frog\n"                                     // 12
                   "click SoundObjects/Frog\n"                                    // 13
                   "wait 0.3\n"                                                   // 14
                   "dump SoundObjects/Frog\n"                                     // 15
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(8).find("SpriteWidget.spriteName=Frog_rec"), std::string::npos) << r.dumpAfter(8);
  // Equal to npos means the text is absent, so this is the reverse of the check above it on the
  // same dump.
  EXPECT_EQ(r.dumpAfter(8).find("SpriteWidget.spriteName=Bell_rec"), std::string::npos) << "only the recording figure";
  EXPECT_NE(r.dumpAfter(10).find("SpriteWidget.spriteName=Frog_rec"), std::string::npos) << r.dumpAfter(10);
  // Open-eyed or blinking: the idle figure's own frames.
  EXPECT_TRUE(r.dumpAfter(12).find("SpriteWidget.spriteName=Frog_0") != std::string::npos ||
              r.dumpAfter(12).find("SpriteWidget.spriteName=Frog_1") != std::string::npos)
      << r.dumpAfter(12);
  // At 0.3 s after the tap the sound still runs, so the check below looks for the pose while the
  // figure is animated, not while it rests.
  EXPECT_NE(r.dumpAfter(15).find("SoundEmitter.isPlaying=true"), std::string::npos) << r.dumpAfter(15);
  EXPECT_EQ(r.dumpAfter(15).find("SpriteWidget.spriteName=Frog_rec"), std::string::npos) << r.dumpAfter(15);
}

TEST(SequencerScene, DragReshapePlayAndReset) {
  AppRunner app;
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SequencerButton\n"          // 3
                   "wait 0.5\n"                            // 4
                   "drag Scroll/Sidebar/Circle 300 400\n"  // 5
                   "dump Timeline/Circle\n"                // 6
                   "click Buttons/FormHigh\n"              // 7
                   "dump Timeline/Circle\n"                // 8
                   "drag Scroll/Sidebar/Moon 900 200\n"    // 9
                   "click Buttons/FormLong\n"              // 10
                   "dump Sequencer\n"                      // 11
                   "click Buttons/Play\n"                  // 12
                   "wait 2\n"                              // 13
                   "dump Timeline/Circle\n"                // 14
                   "dump Timeline/Playhead\n"              // 15
                   "wait 9\n"                              // 16
                   "dump Sequencer\n"                      // 17
                   "click Buttons/Reset\n"                 // 18
                   "dump Sequencer\n"                      // 19
                   "dump Scroll/Sidebar/Circle\n"          // 20
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(6).find("ModalObject.inSidebar=false"), std::string::npos) << r.dumpAfter(6);
  EXPECT_NE(r.dumpAfter(8).find("SpriteWidget.spriteName=Circle_a"), std::string::npos) << r.dumpAfter(8);
  EXPECT_NE(r.dumpAfter(8).find("ModalObject.mode=High"), std::string::npos);
  // The list joins the names with a bar, the circle dropped at 300 ahead of the moon dropped at
  // 900.
  EXPECT_NE(r.dumpAfter(11).find("ModalObjectManager.playList=Circle|Moon"), std::string::npos) << r.dumpAfter(11);
  EXPECT_NE(r.dumpAfter(14).find("SoundEmitter.clip=Circle_a"), std::string::npos) << r.dumpAfter(14);
  EXPECT_NE(r.dumpAfter(15).find("activeSelf=true"), std::string::npos) << "the playhead sweeps";
  // Play is pressed only once in this script, so the playing has to end by itself.
  EXPECT_NE(r.dumpAfter(17).find("ModalObjectManager.playing=false"), std::string::npos) << "ten seconds and over";
  // The newline is part of the pattern: without it, playList=Circle|Moon would match too and a
  // list that was not emptied would pass.
  EXPECT_NE(r.dumpAfter(19).find("ModalObjectManager.playList=\n"), std::string::npos) << r.dumpAfter(19);
  EXPECT_NE(r.dumpAfter(20).find("ModalObject.inSidebar=true"), std::string::npos);
  EXPECT_NE(r.dumpAfter(20).find("SpriteWidget.spriteName=Circle_n"), std::string::npos);
}

TEST(SequencerScene, TheCompositionIsSavedAndLaidOutAgainOnTheNextStart) {
  AppRunner app;
  // The wait leaves time for the save, and expect-log looks for its message before the app is told
  // to quit.
  auto first = app.run(std::string(kStartUp) +
                       "click Menu/SequencerButton\n"
                       "wait 0.5\n"
                       "drag Scroll/Sidebar/Star 400 300\n"
                       "click Buttons/FormShort\n"
                       "wait 1\n"
                       "expect-log Composition saved\n"
                       "quit\n");
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  // The same AppRunner means the same data folder. This script drags nothing, so a star on the
  // timeline can only come from the composition saved by the first run.
  auto second = app.run(std::string(kStartUp) +
                        "click Menu/SequencerButton\n"  // 3
                        "wait 0.5\n"                    // 4
                        "dump Timeline/Star\n"          // 5
                        "quit\n");
  ASSERT_EQ(second.code, 0) << second.out << second.err;
  EXPECT_TRUE(second.has("Composition laid out: 1 shapes on the timeline")) << second.out;
  EXPECT_NE(second.dumpAfter(5).find("ModalObject.mode=Short"), std::string::npos) << second.dumpAfter(5);
  // The star was dropped at x 400, which is 400 - 640 = -240 from the middle of a frame 1280 wide.
  // The text is compared exactly, so another drop point in the first script needs another position
  // here.
  EXPECT_NE(second.dumpAfter(5).find("localPosition=(-240, -108, 0)"), std::string::npos) << second.dumpAfter(5);
}

TEST(PlayScenes, BackButtonAndEscapeLeadToTheMenuAndPauseEndsTheSession) {
  AppRunner app;
  // Both ways back are used once: Escape from the sound objects, then BackButton from the
  // sequencer. The pause and resume come while a play scene is open, before either of them.
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SoundObjectsButton\n"
                   "wait 0.2\n"
                   "pause\n"
                   "resume\n"
                   "key Escape\n"
                   "wait 0.2\n"
                   "click Menu/SequencerButton\n"
                   "wait 0.2\n"
                   "click BackButton\n"
                   "wait 0.2\n"
                   "dump Menu\n"
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(r.has("console Session ended: "));
  size_t backs = 0;
  // find leaves at on the start of a match and ++at moves one past it, so the next search cannot
  // return the same one. Without that step the loop would never end.
  for (size_t at = 0; (at = r.out.find("Back to the menu", at)) != std::string::npos; ++at) ++backs;
  EXPECT_EQ(backs, 2u);
  EXPECT_TRUE(r.has("path=Menu"));
}

}  // namespace

namespace {

std::string packagedScript(const std::string& name) {
  // A file that cannot be opened gives an empty string, not an error. The offline demo is checked
  // for that before it runs, and an empty online demo fails the searches for its type lines.
  std::ifstream in(std::filesystem::path(VUM_APP_RESOURCES) / "Scripts" / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bundled demos: the offline one plays through to the end without a server; the online one
// (it needs the local platform server the run command starts) reads as a script and types the
// account's name and password the run command takes from it.
TEST(BundledDemo, OfflineDemoRunsThroughAndOnlineDemoReads) {
  const std::string offline = packagedScript("demo-offline.txt");
  ASSERT_FALSE(offline.empty());
  AppRunner app;
  auto r = app.run(offline);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(r.has("script  done")) << r.out;
  EXPECT_TRUE(r.has("Composition saved")) << r.out;

  // This one is only parsed, since running it would need the server.
  const std::string online = packagedScript("demo.txt");
  app::Script script;
  auto error = app::HeadlessRunner::parse(online, script);
  // error is false when the script parsed. gtest evaluates the streamed text only when the
  // expectation fails, so error->message is not touched without an error.
  EXPECT_FALSE(error) << error->message;
  // The newline in front ties the match to the start of a script line, and the space at the end of
  // each name makes sure the field's name stops there, so a longer name beginning the same way
  // does not count.
  for (const char* field : {"UserName ", "Password "})
    EXPECT_NE(online.find(std::string("\ntype Platform/Canvas/LoginPanel/PanelLoginPanel/") + field), std::string::npos)
        << field;
}

}  // namespace

namespace {

// Offline, the menu's "more apps" button opens the recommendations panel with the maker's apps
// installed on the device (from the emulated device's manifests), each with its name and icon;
// other makers' apps and system apps are left out.
TEST(PlayScenes, MoreAppsOfflineShowsTheMakersInstalledApps) {
  AppRunner app;
  const auto apps = app.temp / "apps";
  std::filesystem::create_directories(apps);
  const auto icon = (std::filesystem::path(VUM_APP_RESOURCES) / "Sprites" / "AppIcon.png").string();
  // Writes one manifest as JSON by hand. The strings go in unescaped, so labels and paths must
  // hold no quotes or backslashes, and system is a bare true or false. The stream is a temporary
  // that closes at the end of the statement, so the file is complete before the app starts.
  auto manifest = [&](const std::string& file, const std::string& label, const std::string& package, bool system) {
    std::ofstream(apps / file) << "{\"label\": \"" << label << "\", \"package\": \"" << package
                               << "\", \"system\": " << (system ? "true" : "false") << ", \"icon\": \"" << icon
                               << "\", \"command\": [\"true\"]}";
  };
  // Two apps that qualify and two that each miss one condition: c.json has another maker's
  // package, d.json shares the mx.qerto prefix but is a system app. Each ground for leaving an app
  // out is thus tried alone.
  manifest("a.json", "Vum Piano", "mx.qerto.vumpiano", false);
  manifest("b.json", "Vum Drums", "mx.qerto.vumdrums", false);
  manifest("c.json", "Other Maker", "com.example.other", false);
  manifest("d.json", "Vum Service", "mx.qerto.service", true);
  const std::string slots = "Platform/Canvas/GameRecommendationsPanel/PanelGameRecommendationsPanel/OfflineSlots/";
  // A dump is joined here from three pieces but makes one script line, as the numbers count
  // newlines in the script and not lines of source.
  auto r = app.run(std::string(kStartUp) +
                       "click Menu/MoreAppsButton\n"  // line 3
                       "wait 1\n"
                       "dump Platform/Canvas/GameRecommendationsPanel\n"  // line 5
                       "dump " +
                       slots +
                       "App0/Name\n"  // line 6
                       "dump " +
                       slots +
                       "App1/Name\n"  // line 7
                       "dump " +
                       slots +
                       "App2\n"  // line 8
                       "dump " +
                       slots +
                       "App0/Button\n"  // line 9
                       "quit\n",
                   {"--manifests", apps.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(5).find("activeSelf=true"), std::string::npos) << r.dumpAfter(5);
  const std::string first = r.dumpAfter(6), second = r.dumpAfter(7);
  EXPECT_NE(first.find("activeInHierarchy=true"), std::string::npos) << first;
  // The order of the two apps is left open: exactly one name must be in the first slot and the
  // other one in the second. With piano true and drums false, the second slot has to show Vum
  // Drums.
  const bool piano = first.find("Vum Piano") != std::string::npos, drums = first.find("Vum Drums") != std::string::npos;
  EXPECT_TRUE(piano != drums) << first;
  EXPECT_NE(second.find(piano ? "Vum Drums" : "Vum Piano"), std::string::npos) << second;
  EXPECT_NE(r.dumpAfter(8).find("activeSelf=false"), std::string::npos) << "two apps, the third slot stays hidden";
  // These search the whole output and not one dump, so an app that is left out may not turn up in
  // a log line either.
  EXPECT_EQ(r.out.find("Other Maker"), std::string::npos);
  EXPECT_EQ(r.out.find("Vum Service"), std::string::npos);
  EXPECT_EQ(r.out.find("no offline recommendation slots"), std::string::npos);
  EXPECT_NE(r.dumpAfter(9).find("Image.texture=128x128"), std::string::npos) << "the app's icon" << r.dumpAfter(9);
}

}  // namespace

// Every control of the play scenes answers a press with a click; the play button's picture says
// what the next press does; a shape the playhead sounds lights up.
TEST(PlayControls, ClickPlayTurnsToStopAndTheSoundingShapeGlows) {
  AppRunner app;
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SequencerButton\n"          // 3
                   "wait 0.5\n"                            // 4
                   "drag Scroll/Sidebar/Circle 300 400\n"  // 5
                   "wait 1\n"                              // 6
                   "dump Timeline/Circle/Glow\n"           // 7
                   "click Buttons/Play\n"                  // 8
                   "dump Buttons/Play\n"                   // 9
                   "wait 1.2\n"                            // 10
                   "dump Timeline/Circle/Glow\n"           // 11
                   "click Buttons/Play\n"                  // 12
                   "dump Buttons/Play\n"                   // 13
                   "click Buttons/ScrollUp\n"              // 14
                   "dump Buttons/ScrollUp\n"               // 15
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(9).find("SpriteWidget.spriteName=Stop"), std::string::npos) << r.dumpAfter(9);
  EXPECT_NE(r.dumpAfter(9).find("SoundEmitter.clip=ButtonClick"), std::string::npos);
  EXPECT_NE(r.dumpAfter(9).find("SoundEmitter.isPlaying=true"), std::string::npos);
  EXPECT_NE(r.dumpAfter(13).find("SpriteWidget.spriteName=Play"), std::string::npos) << r.dumpAfter(13);
  EXPECT_NE(r.dumpAfter(15).find("SoundEmitter.isPlaying=true"), std::string::npos) << r.dumpAfter(15);
  // The label is 19 characters long, so at + 19 is where the number begins, and stod stops at the
  // first character that cannot belong to it. For "SpriteWidget.alpha=0.5" it returns 0.5; a dump
  // without the label gives -1.
  auto alpha = [&](int line) {
    const std::string d = r.dumpAfter(line);
    const auto at = d.find("SpriteWidget.alpha=");
    return at == std::string::npos ? -1.0 : std::stod(d.substr(at + 19));
  };
  EXPECT_LT(alpha(7), 0.05) << "dark once the sound of the drop is over: " << r.dumpAfter(7);
  EXPECT_GT(alpha(11), 0.3) << "the playhead (near x -380 after 1.2 s) sounds it: " << r.dumpAfter(11);
}

// A tapped figure answers at once with a squash and stretch of more than 15 % that has settled
// half a second later, while its particles fly.
TEST(SoundObjectScene, ATappedFigureSquashesStretchesAndSettles) {
  AppRunner app;
  // Four frames after the tap the squash must still be strong, and after another 0.45 s it must be
  // gone. A longer first wait would let the figure settle before it is measured.
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SoundObjectsButton\n"      // 3
                   "wait 1\n"                             // 4
                   "click SoundObjects/Whale\n"           // 5
                   "frames 4\n"                           // 6
                   "dump SoundObjects/Whale\n"            // 7
                   "dump SoundObjects/Whale/Particles\n"  // 8
                   "wait 0.45\n"                          // 9
                   "dump SoundObjects/Whale\n"            // 10
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Reads x and y of the scale and ignores the rest. Without a match both stay 0, which fails the
  // squash check as well as the checks near 1.
  auto scale = [&](int line) {
    const std::string d = r.dumpAfter(line);
    const auto at = d.find("localScale=(");
    float x = 0, y = 0;
    if (at != std::string::npos) std::sscanf(d.c_str() + at, "localScale=(%f, %f", &x, &y);
    return std::pair{x, y};
  };
  const auto [x1, y1] = scale(7);
  // Both have to hold in the same frame: at least 15 % wider and at least 15 % flatter, as in 1.2
  // and 0.8.
  EXPECT_TRUE(x1 >= 1.15f && y1 <= 0.85f) << "squashed: " << x1 << ", " << y1;
  EXPECT_NE(r.dumpAfter(8).find("ParticleEmitter.emission=true"), std::string::npos) << r.dumpAfter(8);
  const auto [x2, y2] = scale(10);
  EXPECT_NEAR(x2, 1, 0.05) << "settled";
  EXPECT_NEAR(y2, 1, 0.05);
}

// An idle figure blinks now and then; one that has sounded rests on its idle frame again.
TEST(SoundObjectScene, IdleFiguresBlinkAndRestAfterTheirSound) {
  AppRunner app;
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SoundObjectsButton\n"  // 3
                   "wait 3.38\n"                      // 4
                   "dump SoundObjects/Drum\n"         // 5
                   "wait 0.2\n"                       // 6
                   "dump SoundObjects/Drum\n"         // 7
                   "click SoundObjects/Drum\n"        // 8
                   "wait 0.3\n"                       // 9
                   "dump SoundObjects/Drum\n"         // 10
                   "wait 1\n"                         // 11
                   "dump SoundObjects/Drum\n"         // 12
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(5).find("SpriteWidget.spriteName=Drum_1"), std::string::npos) << r.dumpAfter(5);
  EXPECT_NE(r.dumpAfter(7).find("SpriteWidget.spriteName=Drum_0"), std::string::npos) << r.dumpAfter(7);
  // Only the blink frame is ruled out here, as the figure may be on another frame of its
  // animation; at rest, below, Drum_0 is required by name.
  EXPECT_EQ(r.dumpAfter(10).find("SpriteWidget.spriteName=Drum_1"), std::string::npos) << "no blink while it sings";
  EXPECT_NE(r.dumpAfter(12).find("SpriteWidget.spriteName=Drum_0"), std::string::npos) << r.dumpAfter(12);
}

// A figure sings to its normal sound and strikes its own pose to the orchestral one.
TEST(SoundObjectScene, FiguresSingToTheirSoundAndPoseToTheOrchestra) {
  AppRunner app;
  // Both dumps come 10 frames after their tap, so it is the mode and not the moment that makes the
  // difference between Bird_2 and Bird_3.
  auto r = app.run(std::string(kStartUp) +
                   "click Menu/SoundObjectsButton\n"  // 3
                   "wait 1\n"                         // 4
                   "click SoundObjects/Bird\n"        // 5
                   "frames 10\n"                      // 6
                   "dump SoundObjects/Bird\n"         // 7
                   "click \"Modes/02 Orchestra\"\n"   // 8
                   "click SoundObjects/Bird\n"        // 9
                   "frames 10\n"                      // 10
                   "dump SoundObjects/Bird\n"         // 11
                   "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(7).find("SpriteWidget.spriteName=Bird_2"), std::string::npos) << r.dumpAfter(7);
  // The clip is checked in the same dump as the picture, which ties the pose to the orchestral
  // sound.
  EXPECT_NE(r.dumpAfter(11).find("SoundEmitter.clip=Bird_orchestral"), std::string::npos) << r.dumpAfter(11);
  EXPECT_NE(r.dumpAfter(11).find("SpriteWidget.spriteName=Bird_3"), std::string::npos) << r.dumpAfter(11);
}
