// The configuration readers on arbitrary content: the app's and the platform's packaged files
// and the command line. Each gives settings or a clear error; the app's start with them either
// stops at the configuration or goes on to its script, never further here (the script is missing).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "fuzz/ScratchFolder.h"
#include "platform/PlatformConfig.h"

namespace {

namespace fs = std::filesystem;
using Qerto::Framework::Managers::ConfigError;
using Qerto::Framework::Managers::PlatformConfig;

// A packaged resources folder holding only the two configuration files.
const fs::path& resources() {
  static const fuzzing::ScratchFolder folder("vum-fuzz-config-", "Config");
  return folder.path();
}

void put(const std::string& name, const std::string& text) {
  std::ofstream(resources() / "Config" / name, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; std::getline(in, word);) out.push_back(word);
  return out;
}

// The command line, then the platform's file with the command line's values over it.
void readConfiguration(const std::string& text, const std::vector<std::string>& args) {
  app::AppOptions options;
  try {
    options = app::parseCommandLine(args);
  } catch (const app::CommandLineError&) {
  }
  try {
    PlatformConfig config = PlatformConfig::fromText(text, resources());
    config.apply(options.platform);
    (void)config.problems();
  } catch (const ConfigError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The readers' diagnostics would drown the fuzzer's own output.
  engine::Log::addSink([](engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Each part up to a lone backslash: the app's file, the platform's file, then command-line
  // words a line each.
  const std::string appText = in.ConsumeRandomLengthString(1024);
  const std::string platformText = in.ConsumeRandomLengthString(2048);
  const std::vector<std::string> args = words(in.ConsumeRemainingBytesAsString());

  engine::StaticState::resetAll();
  readConfiguration(platformText, args);

  put("app.json", appText);
  put("platform.json", platformText);
  std::ostringstream out, err;
  const int code =
      app::runApp({"--resources", resources().string(), "--headless", "--script", (resources() / "no-script").string()},
                  out, err, {});
  if (code != 2 || err.str().empty()) std::abort();
  return 0;
}
