/*
 * Checks the command line at two levels: the parser called directly, and the built executable
 * started through a shell. The parser tests compare the resulting options, or the text of the
 * error thrown. The executable tests look at the exit code, the joined output and the files left
 * in a temporary home. There 0 means success, 1 that no display was found and 2 that the options
 * were refused.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/device/Device.h"
#include "tests/support/TempFolder.h"

namespace {

using app::CommandLineError;
using app::parseCommandLine;
using Qerto::Framework::Managers::EUrlType;

TEST(AppCommandLine, EveryOptionKeepsItsNameAndBothForms) {
  // Mixes the "--name value" and "--name=value" forms in one call. --startup-time is a flag, so
  // the --config after it has to be read as the next option and not as its value.
  auto o = parseCommandLine({"--headless",
                             "--fast",
                             "--script=run.txt",
                             "--data",
                             "d",
                             "--resources",
                             "r",
                             "--manifests=m",
                             "--active-session",
                             "s",
                             "--startup-time",
                             "--config",
                             "c.json",
                             "--server",
                             "Production",
                             "--development-url",
                             "https://a/wsmobile/v1",
                             "--production-url=https://b/wsmobile/v1",
                             "--site-url",
                             "http://c",
                             "--app-token",
                             std::string(40, 'f'),
                             "--game-id=12",
                             "--no-debug",
                             "--ca-file",
                             "ca.pem"});
  EXPECT_TRUE(o.headless && o.fast && o.startupTime);
  EXPECT_EQ(o.script, std::filesystem::path("run.txt"));
  EXPECT_EQ(o.dataFolder, std::filesystem::path("d"));
  EXPECT_EQ(o.resources, std::filesystem::path("r"));
  EXPECT_EQ(o.manifests, std::filesystem::path("m"));
  EXPECT_EQ(o.activeSessionFile, std::filesystem::path("s"));
  EXPECT_EQ(o.platformFile, std::filesystem::path("c.json"));
  EXPECT_EQ(o.platform.URLType, EUrlType::Production);
  EXPECT_EQ(o.platform.developmentURL, "https://a/wsmobile/v1");
  EXPECT_EQ(o.platform.productionURL, "https://b/wsmobile/v1");
  EXPECT_EQ(o.platform.siteURL, "http://c");
  EXPECT_EQ(o.platform.appToken, std::string(40, 'f'));
  EXPECT_EQ(o.platform.gameID, 12);
  // Compared by value, not tested as a condition: an option set to false must differ from one that
  // was not given, which stays empty.
  EXPECT_EQ(o.platform.debug, false);
  EXPECT_EQ(o.platform.caFile, "ca.pem");

  auto unset = parseCommandLine({"--debug"});
  EXPECT_EQ(unset.platform.debug, true);
  // Tests only whether each option is set. One that was not given must stay empty, so that it does
  // not override the configuration.
  EXPECT_FALSE(unset.platform.gameID || unset.platform.URLType || unset.script || unset.screenshot);

  // When an option is repeated the last one wins, even if the two are written in different forms.
  EXPECT_EQ(parseCommandLine({"--data", "first", "--data=second"}).dataFolder, std::filesystem::path("second"));
  EXPECT_EQ(parseCommandLine({"--no-parent-gate"}).parentGate, false);
  // The two opposite flags write the same setting, so here too the later one decides.
  EXPECT_EQ(parseCommandLine({"--no-parent-gate", "--parent-gate"}).parentGate, true);
  EXPECT_EQ(parseCommandLine({"--no-debug", "--debug"}).platform.debug, true);
  EXPECT_EQ(parseCommandLine({"--debug", "--no-debug"}).platform.debug, false);
  EXPECT_FALSE(unset.parentGate) << "unset, the configuration decides";

  auto shot = parseCommandLine({"--screenshot", "out/shot.png", "--after", "2.5"});
  EXPECT_EQ(shot.screenshot, std::filesystem::path("out/shot.png"));
  EXPECT_DOUBLE_EQ(shot.screenshotAfter, 2.5);
}

TEST(AppCommandLine, BadOptionsAndValuesAreRefusedNamingThem) {
  // Each row pairs arguments with a fragment that the error must contain, so the wording around it
  // may change. The numbers probe the edges: 0 is whole but below the minimum of 1, 99999999999
  // does not fit a 32-bit int, "nan" is something number parsers often accept, and "2s" starts as
  // a number but has text left over.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases{
      {{"--colour", "red"}, "unknown argument '--colour'"},
      {{"stray"}, "unknown argument 'stray'"},
      {{"--game-id", "seven"}, "--game-id: needs a whole number"},
      {{"--game-id", "0"}, "--game-id: needs a whole number from 1"},
      {{"--game-id", "99999999999"}, "--game-id: needs a whole number"},
      {{"--server", "Staging"}, "--server: Staging not in"},
      {{"--app-token"}, "--app-token"},
      {{"--script", ""}, "--script"},
      {{"--screenshot", "a.png", "--after", "soon"}, "--after: needs a number of seconds"},
      {{"--screenshot", "a.png", "--after", "-1"}, "--after: needs a number of seconds"},
      {{"--screenshot", "a.png", "--after", "nan"}, "--after: needs a number of seconds"},
      {{"--screenshot", "a.png", "--after", "2s"}, "--after: needs a number of seconds"},
      {{"--after", "2"}, "--after requires --screenshot"},
      {{"--screenshot"}, "--screenshot"},
      {{"--debug=maybe"}, "--debug=maybe: a flag takes no such value"},
      {{"--fast=often"}, "Could not convert: --fast = often"},
  };
  for (const auto& [args, message] : cases) {
    // Names only the first argument; rows that share it, such as the three for --game-id, are told
    // apart by the message.
    SCOPED_TRACE(args.front());
    try {
      parseCommandLine(args);
      // Reached only if the parser threw nothing. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(AppCommandLine, HelpIsMadeFromTheDefinitions) {
  const std::string help = app::usage();
  // A list kept by hand: a new option is checked only once it is added here.
  for (const char* option :
       {"--help",      "--version",       "--headless",        "--script",         "--fast",
        "--data",      "--resources",     "--manifests",       "--active-session", "--startup-time",
        "--config",    "--server",        "--development-url", "--production-url", "--site-url",
        "--app-token", "--game-id",       "--no-debug",        "--ca-file",        "--screenshot",
        "--after",     "--no-parent-gate"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_TRUE(parseCommandLine({"-h"}).help);
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
}

// The built executable, as a person starts it: with no display, in a home of its own, so nothing
// it writes can land anywhere else.
struct Started {
  // Stays -1 if the command could not be started, which no normal exit code equals.
  int code = -1;
  std::string output;
};

class AppExecutable : public testing::Test {
 protected:
  // Runs the executable through the shell and waits for it. Changing into the home makes relative
  // paths in the arguments land there. The given environment follows the removals, so a test can
  // set SDL_VIDEODRIVER again. The arguments are not quoted and the shell splits them at spaces.
  // After 60 seconds timeout ends a hanging run, and 2>&1 joins the error output to the rest.
  Started start(const std::string& arguments, const std::string& environment = "") {
    const std::string command = "cd '" + home.path().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME='" +
                                home.path().string() + "' XDG_DATA_HOME='" + (home / "share").string() + "' " +
                                environment + " timeout 60 '" VUM_APP_EXECUTABLE "' " + arguments + " 2>&1";
    Started s;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return s;
    char buffer[4096];
    // Reads to the end of the output before pclose waits for the process, so a long output cannot
    // fill the pipe and block it.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) s.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 comes back as 512,
    // which WEXITSTATUS turns into 2 again.
    s.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
  }
  // True only if the home has no entry at all, not even an empty folder. It says something because
  // the working folder, HOME and XDG_DATA_HOME all point inside it.
  bool wroteNothing() const { return std::filesystem::is_empty(home.path()); }

  testing_support::TempFolder home;
};

TEST_F(AppExecutable, WithoutADisplayTheWindowedAppSaysSoAndEnds) {
  auto s = start("");
  EXPECT_EQ(s.code, 1) << s.output;
  EXPECT_NE(s.output.find("there is no display to open the window on"), std::string::npos) << s.output;
  // The message has to offer both ways on: running without a window, or under a virtual display.
  EXPECT_NE(s.output.find("--headless"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("xvfb-run -a"), std::string::npos) << s.output;
  EXPECT_TRUE(wroteNothing());
}

TEST_F(AppExecutable, OptionsAreCheckedBeforeAnythingIsWritten) {
  // Two rows give the same wrong option with and without --headless. The windowed one has no
  // display either, so its code 2 instead of 1 shows that the options are checked before the
  // display. In the last row each option is valid alone and only the pair is refused.
  const std::pair<const char*, const char*> refused[] = {
      {"--colour red", "unknown argument '--colour'"},
      {"--headless --colour red", "unknown argument '--colour'"},
      {"--game-id seven", "--game-id"},
      {"--headless --screenshot shot.png", "screenshots need the window"},
  };
  for (auto [arguments, message] : refused) {
    SCOPED_TRACE(arguments);
    auto s = start(arguments);
    EXPECT_EQ(s.code, 2) << s.output;
    EXPECT_NE(s.output.find(message), std::string::npos) << s.output;
    // The rows share one home, so a file left by one of them fails the later ones too.
    EXPECT_TRUE(wroteNothing());
  }

  auto version = start("--version");
  EXPECT_EQ(version.code, 0);
  // Compares the entire output, so a stray line on either stream would fail here.
  EXPECT_EQ(version.output, "vumplay " + engine::device::Device::buildVersion() + "\n");
  auto help = start("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;
  EXPECT_TRUE(wroteNothing());
}

TEST_F(AppExecutable, AScreenshotWithoutADisplayIsDrawnOffTheScreen) {
  // Mesa's libraries, unloaded at the window's end, leave allocations the leak checker can only
  // report from an unknown module; the in-process screenshot tests keep them loaded and check leaks.
  auto s = start("--screenshot shot.png --after 0.5 --site-url http://127.0.0.1:1 --data data",
                 "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(s.code, 0) << s.output;
  // The relative name given to --screenshot resolves in the home, where start changes to first.
  EXPECT_TRUE(std::filesystem::is_regular_file(home / "shot.png")) << s.output;
}

// The window's backend reads the system's language from LANG first, the environment's locale
// from LC_ALL: the start scene comes up in the system's, unless a parent chose one.
TEST_F(AppExecutable, TheWindowStartsInTheSystemsLanguage) {
  // The temporary stream closes at the end of the statement, so the script is fully written before
  // the app starts.
  std::ofstream(home / "script.txt") << "frames 2\ndump Platform/Canvas/LoginPanel/PanelLoginPanel/LoginButton/Label\n"
                                        "quit\n";
  // Both runs use the same data folder, which is how the second one finds the settings written in
  // between.
  const std::string run = "--script script.txt --site-url http://127.0.0.1:1 --data data --active-session session";
  const std::string environment =
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 LANGUAGE= LC_MESSAGES= ";
  // LC_ALL asks for English and LANG for Spanish, so a Spanish label can only come from LANG.
  auto spanish = start(run, environment + "LC_ALL=en_US.UTF-8 LANG=es_MX.UTF-8");
  EXPECT_EQ(spanish.code, 0) << spanish.output;
  // The escape is the inverted exclamation mark that opens the Spanish label.
  EXPECT_NE(spanish.output.find("Text.text=\u00a1Vamos!"), std::string::npos) << spanish.output;

  // An output stream creates no folders, so this relies on the first run having made the data
  // folder. The environment below is the same as before, so the change to French can come only
  // from this setting.
  std::ofstream(home / "data" / "settings.json") << R"({"parentsLanguage": "FR"})";
  auto chosen = start(run, environment + "LC_ALL=en_US.UTF-8 LANG=es_MX.UTF-8");
  EXPECT_NE(chosen.output.find("Text.text=C'est parti"), std::string::npos) << chosen.output;
}

}  // namespace
