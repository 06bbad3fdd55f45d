/*
 * Checks how the app refuses bad input and which exit code it gives. A script that does not parse
 * and a bad option end with 2, a missing asset with 3, and a step that fails during the run with
 * 1. Most cases go through AppRunner, which hands back the code and both output texts; the parser
 * and the help text are also called directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/HeadlessRunner.h"
#include "tests/app/AppRun.h"

using apptest::AppRunner;

namespace {

TEST(RunnerScript, MalformedScriptsStopBeforeTheRunWithTheLineNamed) {
  // Each message is looked for as a part of the error, so the first case alone pins the line
  // number.
  const std::pair<const char*, const char*> cases[] = {
      {"wait 1\njump 3\n", "script line 2: unknown script command 'jump'"},
      {"click\n", "'click' takes 1 argument, not 0"},
      {"wait soon\n", "'wait' needs a number, not 'soon'"},
      {"toggle A maybe\n", "'toggle' takes on or off"},
      {"key Hyper\n", "unknown key 'Hyper'"},
      {"click \"Modes/04 Playback\n", "a quoted word is not closed"},
      {"tap 10 x\n", "'tap' needs numbers"},
      {"quit now\n", "'quit' takes 0 arguments, not 1"},
  };
  for (auto [text, message] : cases) {
    SCOPED_TRACE(text);
    app::Script script;
    auto error = app::HeadlessRunner::parse(text, script);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(message), std::string::npos) << error->message;
  }
  app::Script ok;
  // parse returns the error, so false means the script was accepted.
  EXPECT_FALSE(app::HeadlessRunner::parse("# comment\n\nclick \"Modes/04 Playback\"\ntype A/B hello there\n", ok));
  ASSERT_EQ(ok.steps.size(), 2u);
  EXPECT_EQ(ok.steps[0].words[0], "Modes/04 Playback");
  EXPECT_EQ(ok.steps[1].line, 4);
}

TEST(RunnerScript, AnUnknownCommandStopsTheAppWithAClearMessage) {
  AppRunner app;
  auto r = app.run("wait 1\nfly away\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("unknown script command 'fly'"), std::string::npos) << r.err;
  // The valid first line leaves no output either: the whole script is parsed before a step runs.
  EXPECT_EQ(r.out, "") << "nothing runs";
}

TEST(RunnerScript, AFailedStepEndsTheRunWithNonZeroAndSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"click Nowhere/Button\n", "no object at 'Nowhere/Button'"},
      {"expect-log a line nobody writes\n", "'a line nobody writes' has not appeared in the log"},
      {"click Platform/Canvas/LoginPanel/PanelLoginPanel/LoginButton\n", "is not active"},
      {"type Platform/Canvas/Splash hello\n", "is not an input field"},
  };
  for (auto [script, reason] : cases) {
    SCOPED_TRACE(script);
    AppRunner app;
    auto r = app.run(std::string("frames 2\n") + script + "quit\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("FAILED  line 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("line 3: quit"), std::string::npos) << "the run stops at the failed step";
    EXPECT_NE(r.out.find("stopped at a failed step: 1 of 3 steps passed, 0 sessions delivered"), std::string::npos)
        << r.out;
  }
}

TEST(AppAssets, AMissingAssetStopsTheAppNamingIt) {
  AppRunner app;
  testing_support::TempFolder copy;
  // Assets are removed from a copy, so the packaged resources stay whole for other tests.
  std::filesystem::copy(app.resources, copy.path(), std::filesystem::copy_options::recursive);
  std::filesystem::remove(copy / "Sounds" / "Bell_orchestral.wav");
  app.resources = copy.path();
  auto r = app.run("quit\n");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("missing asset: Sounds/Bell_orchestral.wav"), std::string::npos) << r.err;

  // The bell clip is still missing from the copy, so this run shows that the atlas is named even
  // when another asset is absent too.
  std::filesystem::remove(copy / "Atlases" / "Shapes.txt");
  r = app.run("quit\n");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("missing asset: Atlases/Shapes.txt"), std::string::npos) << r.err;
}

TEST(AppOptionsRun, HelpAndBadOptions) {
  AppRunner app;
  std::ostringstream out, err;
  EXPECT_EQ(app::runApp({"--help"}, out, err, nullptr), 0);
  for (const char* option : {"--headless", "--fast", "--script", "--data", "--resources", "--manifests",
                             "--active-session", "--app-token", "--screenshot"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;

  auto r = app.run("quit\n", {"--game-id", "seven"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--game-id: needs a whole number"), std::string::npos) << r.err;
  r = app.run("quit\n", {"--colour", "red"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("unknown argument '--colour'"), std::string::npos) << r.err;
}

}  // namespace
