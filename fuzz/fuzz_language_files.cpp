// The packaged localization files from arbitrary content: the settings record and a language
// sheet's XML. A switch either succeeds or fails with an error line, and looking texts up
// afterwards works either way; nothing escapes to the caller.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"
#include "localization/QertoLanguage.h"

namespace {

namespace fs = std::filesystem;

// Memory-backed when the system has it: every input is written and synced.
fs::path scratch() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}
using Qerto::Framework::Localization::QertoLanguage;

const fs::path& root() {
  static const fs::path path = [] {
    std::string pattern = (scratch() / "vum-fuzz-lang-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    fs::create_directories(fs::path(pattern) / "Languages");
    return fs::path(pattern);
  }();
  // Registered once the path exists: a handler registered while it was being made would run
  // after its destruction, with an empty path.
  static const bool removedAtExit = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(path, ec);
    });
    return true;
  }();
  (void)removedAtExit;
  return path;
}

void put(const std::string& name, const std::string& text) {
  std::ofstream(root() / "Languages" / name, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::addSink([](engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // The settings first (up to a lone backslash), then the sheet.
  std::string settings = in.ConsumeRandomLengthString(512);
  std::string sheet = in.ConsumeRemainingBytesAsString();
  put("QertoLocalizationSettings.json", settings);
  put("EN_GENERAL.xml", sheet);
  put("ES_GENERAL.xml", sheet);

  engine::StaticState::resetAll();
  engine::storage::Resources::setRoot(root());
  (void)QertoLanguage::SwitchLanguage("ES");
  (void)QertoLanguage::SwitchLanguage("EN");
  (void)QertoLanguage::Get("TITLE", "GENERAL");
  (void)QertoLanguage::Get("TITLE");
  (void)QertoLanguage::GetLanguages();
  return 0;
}
