#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "localization/LanguageCode.h"
#include "tests/support/WorldFixture.h"

namespace localization_tests {

using Qerto::Framework::Localization::LanguageCode;

// Records every "QertoChangedLanguage" it receives.
class LanguageListener : public engine::Component {
 public:
  LanguageListener();
  std::vector<LanguageCode> calls;
};

// A world with its own packaged resources and data folder, and a device set to English.
class LocalizationTest : public testing_support::WorldTest {
 protected:
  LocalizationTest();
  ~LocalizationTest() override;

  // Clean class state again, with this test's folders and device.
  void restart();
  void writeSettings(const std::string& json);
  // The usual settings: sheets GENERAL and LOGIN_PANEL, system language on, default EN.
  void writeDefaultSettings();
  void writeFile(const std::string& relativePath, const std::string& content);
  // A language file "Languages/<code>_<sheet>.xml" with one entry per pair.
  void ship(const std::string& code, const std::string& sheet,
            std::initializer_list<std::pair<std::string, std::string>> entries);
  void shipRaw(const std::string& code, const std::string& sheet, const std::string& xml);
  std::vector<std::string> errors();

  std::filesystem::path dir_;
};

}  // namespace localization_tests
