/*
 * Turns the argument list into an AppOptions value, or into one CommandLineError with a message
 * fit to show. A single function, define, declares the options on a CLI11 parser, and both the
 * parser and the help text are built from it, so the two cannot drift apart. The option callbacks
 * write straight into the AppOptions they were defined with, which therefore has to outlive the
 * parser. After the library has finished, a second pass over the arguments settles pairs of
 * opposite flags by their order. Values that were not given stay empty, so that the configuration
 * can fill them later.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/storage/Storage.h"
#include "platform/VumAppPluginBridge.h"

namespace app {

namespace {

using Qerto::Framework::Managers::urlTypeFromName;
using Qerto::Framework::Managers::urlTypeName;

// The group names are the headings under which the help text lists the options.
constexpr const char* kAppGroup = "The app";
constexpr const char* kPlatformGroup = "The platform (over the packaged Config/platform.json or --config FILE)";
constexpr const char* kWindowGroup = "The window";

// Adds an option whose text is converted to T, here a path or a string. An optional that stays
// empty tells "not given" apart from any value. The callback keeps a reference to the optional, so
// it must still exist when the parser runs; the option is returned so that checks and a group can
// be chained on.
template <class T>
CLI::Option* text(CLI::App& cli, const std::string& name, std::optional<T>& into, const std::string& help,
                  const char* typeName) {
  return cli
      .add_option_function<std::string>(
          name, [&into](const std::string& value) { into = T(value); }, help)
      ->type_name(typeName);
}

// A CLI11 validator answers with an empty string when the value is good and with the message when
// it is not.
const CLI::Validator kNotEmpty(
    [](std::string& value) { return value.empty() ? std::string("needs a value that is not empty") : std::string(); },
    "", "not empty");

const CLI::Validator kGameId(
    [](std::string& value) {
      int id = 0;
      // The cast fails for text that is no number and for one beyond int, so "abc" and
      // "2147483648" are refused by the first test, "0" and "-3" by the second.
      if (!CLI::detail::lexical_cast(value, id) || id < 1)
        return "needs a whole number from 1 to " + std::to_string(std::numeric_limits<int>::max()) + ", not \"" +
               value + "\"";
      return std::string();
    },
    "", "game id");

// Game time in seconds: a finite number, not negative ("nan" and "inf" parse as numbers).
const CLI::Validator kSeconds(
    [](std::string& value) {
      double seconds = 0;
      // The finite test is needed beside the sign test: a comparison with nan is false, so seconds
      // < 0 alone would let it pass.
      if (!CLI::detail::lexical_cast(value, seconds) || !std::isfinite(seconds) || seconds < 0)
        return "needs a number of seconds, not \"" + value + "\"";
      return std::string();
    },
    "SECONDS", "seconds");

void define(CLI::App& cli, AppOptions& o) {
  // An option given again replaces the earlier value, as callers that add to a prepared list
  // expect.
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Removes the library's built-in help flag. Its names would clash with the one added next, and
  // it would end the parse with an exception instead of setting o.help.
  cli.set_help_flag();
  cli.add_flag("-h,--help", o.help, "this text")->group(kAppGroup);
  cli.add_flag("--version", o.version, "print the version the app reports to the platform, then end")->group(kAppGroup);
  cli.add_flag("--headless", o.headless, "run without window or sound on the simulated clock, driven by a script")
      ->group(kAppGroup);
  text(cli, "--script", o.script,
       "the script of the run (headless default: the bundled demo, which logs in to the local platform server "
       "scripts/run starts); in the window it drives the window with real pointer and key events",
       "FILE")
      ->check(kNotEmpty)
      ->group(kAppGroup);
  cli.add_flag("--fast", o.fast, "do not pace the headless run to the wall clock")->group(kAppGroup);
  // default_str is for the help text alone: without --data the option stays empty, and the app
  // configuration may still name a folder.
  text(cli, "--data", o.dataFolder, "the persistent data folder", "DIR")
      ->check(kNotEmpty)
      ->default_str(engine::storage::DataFolder::defaultPath().string())
      ->group(kAppGroup);
  text(cli, "--resources", o.resources, "the packaged resources to use", "DIR")->check(kNotEmpty)->group(kAppGroup);
  text(cli, "--manifests", o.manifests, "the installed-app manifests of the emulated device", "DIR")
      ->check(kNotEmpty)
      ->group(kAppGroup);
  text(cli, "--active-session", o.activeSessionFile, "the device's active-session file", "FILE")
      ->check(kNotEmpty)
      ->default_str(VumAppPluginBridge::sessionFile().string())
      ->group(kAppGroup);
  // The library adds the two forms up (one of each gives "off"); parseCommandLine lets the last
  // one given decide instead.
  cli.add_flag_function(
         "--parent-gate,!--no-parent-gate", [](std::int64_t) {},
         "ask a grown-up's question before opening an address or another app (or not: kiosks, tests)")
      ->group(kAppGroup);
  cli.add_flag("--startup-time", o.startupTime, "print the time from the start to the first frame presented")
      ->group(kAppGroup);

  // A reference into o, so the callbacks below that capture it write to the caller's options.
  auto& p = o.platform;
  text(cli, "--config", o.platformFile, "the platform configuration file to read instead of the packaged one", "FILE")
      ->check(kNotEmpty)
      ->group(kPlatformGroup);
  // The accepted names come from urlTypeName itself, so the list in the help and the check follow
  // that function. A new server kind has to be added to this loop before --server takes it.
  std::vector<std::string> kinds;
  for (auto kind :
       {Qerto::Framework::Managers::EUrlType::Development, Qerto::Framework::Managers::EUrlType::Production,
        Qerto::Framework::Managers::EUrlType::DevelopmentHTTPS, Qerto::Framework::Managers::EUrlType::ProductionHTTPS})
    kinds.emplace_back(urlTypeName(kind));
  // The membership check runs before the callback, so urlTypeFromName receives one of the listed
  // names.
  cli.add_option_function<std::string>(
         "--server", [&p](const std::string& name) { p.URLType = urlTypeFromName(name); },
         "which server address the requests go to")
      ->check(CLI::IsMember(kinds))
      ->type_name("NAME")
      ->group(kPlatformGroup);
  text(cli, "--development-url", p.developmentURL, "the development server (https://HOST[:PORT]/wsmobile/v1)", "URL")
      ->group(kPlatformGroup);
  text(cli, "--production-url", p.productionURL, "the production server (https://HOST[:PORT]/wsmobile/v1)", "URL")
      ->group(kPlatformGroup);
  text(cli, "--site-url", p.siteURL, "the public web site the connectivity probe asks (http://HOST[:PORT])", "URL")
      ->group(kPlatformGroup);
  text(cli, "--app-token", p.appToken, "the app's token (40 lowercase hexadecimal characters)", "HEX")
      ->group(kPlatformGroup);
  // kGameId sees the raw text before it is converted to int, so a bad id is reported in its words
  // rather than the library's.
  cli.add_option_function<int>(
         "--game-id", [&p](int id) { p.gameID = id; }, "the game's id on the platform")
      ->check(kGameId)
      ->type_name("N")
      ->group(kPlatformGroup);
  // The form marked with ! counts as negative, so a lone --no-debug gives false. The pass at the
  // end of parseCommandLine compares whole arguments, so a form with a value, such as --debug=1,
  // is settled here.
  cli.add_flag_function(
         "--debug,!--no-debug", [&p](std::int64_t count) { p.debug = count > 0; },
         "write the platform's debug lines (or not)")
      ->group(kPlatformGroup);
  text(cli, "--ca-file", p.caFile, "a PEM file of further authorities to trust (a local server's)", "PATH")
      ->group(kPlatformGroup);

  // Kept in a variable because --after names it as the option it depends on.
  auto* screenshot =
      text(cli, "--screenshot", o.screenshot, "write the frame as a PNG, then end (the window only)", "FILE")
          ->check(kNotEmpty)
          ->group(kWindowGroup);
  // The result of the cast can be ignored because kSeconds has already accepted the same text.
  // Given without --screenshot, the option is an error.
  cli.add_option_function<std::string>(
         "--after", [&o](const std::string& value) { CLI::detail::lexical_cast(value, o.screenshotAfter); },
         "the game time of the screenshot")
      ->check(kSeconds)
      ->needs(screenshot)
      ->type_name("SECONDS")
      ->group(kWindowGroup);

  cli.footer(
      "Script commands: wait SECONDS, frames N, click PATH, type PATH TEXT, select PATH INDEX,\n"
      "  toggle PATH on|off, tap X Y, drag PATH X Y, key NAME, pause, resume, scene INDEX,\n"
      "  expect-log TEXT, dump PATH, screenshot FILE (in the window), quit. A PATH with spaces goes in\n"
      "  double quotes.");
}

}  // namespace

// Every failure of the library leaves here as a CommandLineError, so the caller has one type to
// catch. The order of the handlers matters: ExtrasError is a kind of ParseError and would
// otherwise be caught by the general one.
AppOptions parseCommandLine(const std::vector<std::string>& args) {
  AppOptions o;
  CLI::App cli("A music-play app for young children, with the client of the maker's platform.", "vumplay");
  define(cli, o);
  // The library reads the arguments from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    cli.parse(reversed);
  } catch (const CLI::ExtrasError&) {
    // The first argument that no option took is the one named.
    throw CommandLineError("unknown argument '" + cli.remaining().front() + "' (see --help)");
  } catch (const CLI::ParseError& e) {
    throw CommandLineError(std::string(e.what()) + " (see --help)");
  } catch (const std::logic_error&) {
    // The library reads a value given to a flag ("--debug=maybe") as a number and lets the
    // conversion's exception through.
    std::string given = "a flag";
    for (const auto& a : args)
      if (a.starts_with("--") && a.find('=') != std::string::npos) {
        given = a;
        break;
      }
    throw CommandLineError(given + ": a flag takes no such value (see --help)");
  }
  // Of a pair of opposite flags the last one given counts (the library would add them up).
  for (const auto& a : args) {
    // Runs in the order given, so each match overwrites the one before: "--debug --no-debug" ends
    // as false and the reverse as true. With neither of a pair the option keeps what the parse
    // left.
    if (a == "--parent-gate") o.parentGate = true;
    if (a == "--no-parent-gate") o.parentGate = false;
    if (a == "--debug") o.platform.debug = true;
    if (a == "--no-debug") o.platform.debug = false;
  }
  return o;
}

// Nothing is parsed here: the options exist because define needs somewhere for its callbacks to
// point. They are declared before the parser, so they are destroyed after it.
std::string usage() {
  AppOptions unused;
  CLI::App cli("A music-play app for young children, with the client of the maker's platform.", "vumplay");
  define(cli, unused);
  return cli.help();
}

}  // namespace app
