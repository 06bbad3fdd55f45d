/*
 * Gives each localization test its own temporary folder with a resources and a data part, and
 * points the engine's static storage and device state at it. The constructor builds the folders
 * and ends in restart, which can be called again in mid-test to get clean state over the same
 * files. The writing helpers all end in writeFile, so settings and language sheets land below the
 * resources folder.
 */
#include "tests/localization/LocalizationFixture.h"

#include <unistd.h>

#include <any>
#include <atomic>
#include <fstream>

#include "engine/core/StaticState.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"

namespace localization_tests {

LanguageListener::LanguageListener() {
  exposeWithArgument("QertoChangedLanguage", [this](const std::any& argument) {
    // The pointer form of any_cast gives null for another type instead of throwing, so an
    // unexpected argument is recorded as N.
    const auto* code = std::any_cast<LanguageCode>(&argument);
    calls.push_back(code ? *code : LanguageCode::N);
  });
}

LocalizationTest::LocalizationTest() {
  // The process id separates test programs running side by side, and the counter separates the
  // fixtures within one process.
  static std::atomic<int> serial{0};
  dir_ = std::filesystem::temp_directory_path() /
         ("vum-localization-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_ / "resources" / "Languages");
  std::filesystem::create_directories(dir_ / "data");
  restart();
}

void LocalizationTest::restart() {
  // The reset comes first, so that the folders and device set below hold for the clean state.
  // Files already written stay.
  engine::StaticState::resetAll();
  engine::storage::Resources::setRoot(dir_ / "resources");
  engine::storage::DataFolder::setPath(dir_ / "data");
  engine::storage::Settings::reload();
  engine::device::Device::setSystemLanguage(engine::device::SystemLanguage::English);
  engine::device::Device::setCultureName("en-US");
}

LocalizationTest::~LocalizationTest() {
  // With an error code remove_all reports failure without throwing, which would end the program
  // from a destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void LocalizationTest::writeSettings(const std::string& json) {
  writeFile("Languages/QertoLocalizationSettings.json", json);
}

void LocalizationTest::writeDefaultSettings() {
  writeSettings(
      R"({"sheetTitles":["GENERAL","LOGIN_PANEL"],"useSystemLanguagePerDefault":true,"defaultLangCode":"EN"})");
}

void LocalizationTest::writeFile(const std::string& relativePath, const std::string& content) {
  auto file = dir_ / "resources" / relativePath;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

void LocalizationTest::ship(const std::string& code, const std::string& sheet,
                            std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sheet>\n";
  // Key and text go in unescaped, so a caller must pass characters such as & already as entities.
  for (const auto& [key, text] : entries) xml += "  <entry key=\"" + key + "\">" + text + "</entry>\n";
  xml += "</sheet>\n";
  shipRaw(code, sheet, xml);
}

void LocalizationTest::shipRaw(const std::string& code, const std::string& sheet, const std::string& xml) {
  writeFile("Languages/" + code + "_" + sheet + ".xml", xml);
}

std::vector<std::string> LocalizationTest::errors() { return log().texts(engine::LogLevel::Error); }

}  // namespace localization_tests
