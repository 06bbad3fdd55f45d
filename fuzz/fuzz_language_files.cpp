// The packaged localization files from arbitrary content: the settings record and a language
// sheet's XML. A switch either succeeds or fails with an error line, and looking texts up
// afterwards works either way; nothing escapes to the caller.
#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"
#include "fuzz/ScratchFolder.h"
#include "localization/QertoLanguage.h"

namespace {

namespace fs = std::filesystem;

using Qerto::Framework::Localization::QertoLanguage;

const fs::path& root() {
  static const fuzzing::ScratchFolder folder("vum-fuzz-lang-", "Languages");
  return folder.path();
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
