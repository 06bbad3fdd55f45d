#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/StaticState.h"
#include "tests/support/TempFolder.h"

namespace apptest {

// One run of the whole app, headless and unpaced, in a fresh data folder, against no server (the
// public site's address refuses connections, so the start-up is offline).
struct Run {
  int code = -1;
  std::string out;
  std::string err;
  bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
  // The lines printed by "dump" after the step of the given script line, up to the next step.
  std::string dumpAfter(int line) const {
    auto at = out.find("script  line " + std::to_string(line) + ":");
    if (at == std::string::npos) return "";
    auto next = out.find("script  line ", at + 10);
    return out.substr(at, next == std::string::npos ? std::string::npos : next - at);
  }
};

class AppRunner {
 public:
  std::filesystem::path resources = VUM_APP_RESOURCES;
  // Runs that talk to a scripted server set the site it probes and run paced, so the replies
  // arrive in game time as a person would see them.
  std::string siteURL = "http://127.0.0.1:1";
  bool fast = true;

  Run run(const std::string& script, std::vector<std::string> extra = {}) {
    engine::StaticState::resetAll();
    auto file = temp / "script.txt";
    std::ofstream(file) << script;
    std::vector<std::string> args{"--headless",
                                  "--script",
                                  file.string(),
                                  "--data",
                                  (temp / "data").string(),
                                  "--resources",
                                  resources.string(),
                                  "--active-session",
                                  (temp / "active-session").string(),
                                  "--site-url",
                                  siteURL};
    if (fast) args.push_back("--fast");
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    Run r;
    r.code = app::runApp(args, out, err, nullptr);
    r.out = out.str();
    r.err = err.str();
    engine::StaticState::resetAll();
    return r;
  }

  testing_support::TempFolder temp;
};

// The start-up, offline, until the play menu is there.
inline const char* kStartUp =
    "wait 6\n"
    "expect-log Scene 1 laid out\n";

}  // namespace apptest
