/*
 * Checks the real language files of the project against each other and against the keys that the
 * code asks for. Unlike the other localization tests it reads the default resource root, and only
 * the data folder is a temporary one. keysOf parses a sheet straight from its file and reports
 * faults in it on the way, and the tests compare the resulting key sets. The last test goes
 * through QertoLanguage instead, to show that the files also load in use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "engine/xml/Xml.h"
#include "localization/QertoLanguage.h"
#include "localization/TextKeys.h"
#include "platform/ServerMessageKeys.h"
#include "tests/support/WorldFixture.h"

namespace localization_tests {
namespace {

using namespace Qerto::Framework::Localization;

// Runs on the packaged resources of the project, so a missing translation is found here before a
// child sees "!KEY!".
class ShippedLanguagesTest : public testing_support::WorldTest {
 protected:
  ShippedLanguagesTest() {
    // The tests write no resources, so the packaged files can be read in place; the data folder is
    // redirected so that stored settings do not touch the real one.
    engine::storage::Resources::useDefaultRoot();
    dataDir_ = std::filesystem::temp_directory_path() / ("vum-shipped-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir_);
    engine::storage::DataFolder::setPath(dataDir_);
    engine::device::Device::setSystemLanguage(engine::device::SystemLanguage::English);
  }
  ~ShippedLanguagesTest() override { std::filesystem::remove_all(dataDir_); }

  // Gives the keys of one sheet. Failures are recorded without stopping the test, so one run lists
  // the problems of all sheets; a file that is absent gives an empty set, and one that does not
  // parse gives the keys gathered so far.
  std::set<std::string> keysOf(const std::string& code, const std::string& sheet) {
    std::set<std::string> keys;
    const std::string file = "Languages/" + code + "_" + sheet;
    auto text = engine::storage::Resources::loadText(file);
    if (!text) {
      ADD_FAILURE() << file << " does not ship";
      return keys;
    }
    try {
      for (const auto& entry : engine::xml::Document::parse(*text).elementsNamed("entry")) {
        // insert gives false in second when the key is already there, which is how a repeated
        // entry is noticed; the set alone would hide it.
        EXPECT_TRUE(keys.insert(entry.firstAttributeValue()).second)
            << file << " repeats " << entry.firstAttributeValue();
        EXPECT_FALSE(entry.text().empty()) << file << " has no text for " << entry.firstAttributeValue();
      }
    } catch (const engine::xml::ParseError& e) {
      ADD_FAILURE() << file << ": " << e.what();
    }
    return keys;
  }

  std::filesystem::path dataDir_;
};

TEST_F(ShippedLanguagesTest, EveryLanguageShipsEverySheetWithEveryKeyOfTheDefaultLanguage) {
  const auto& settings = QertoLanguage::settings();
  // Has to stop the test here, because the optional is dereferenced below.
  ASSERT_TRUE(settings.sheetTitles.has_value());
  // Compares the order too: the first title is the default sheet, used when a lookup names none.
  EXPECT_EQ(*settings.sheetTitles, std::vector<std::string>(TextKeys::SHEETS.begin(), TextKeys::SHEETS.end()));
  EXPECT_TRUE(settings.useSystemLanguagePerDefault);

  // A default code that names no language would turn into EN here, but it also logs an error,
  // which the last check of this test catches.
  const std::string defaultCode(LanguageCodeName(QertoLocalizationSettings::GetLanguageEnum(settings.defaultLangCode)));
  const auto languages = QertoLanguage::GetLanguages();
  // A minimum, not the full list: further languages may ship, and the loops below check them as
  // well.
  for (const char* expected : {"EN", "ES", "FR", "PT_BR"})
    EXPECT_NE(std::find(languages.begin(), languages.end(), expected), languages.end()) << expected;
  ASSERT_NE(std::find(languages.begin(), languages.end(), defaultCode), languages.end());

  for (const auto& sheet : *settings.sheetTitles) {
    const auto reference = keysOf(defaultCode, sheet);
    for (const auto& code : languages) {
      const auto keys = keysOf(code, sheet);
      // Compared in both directions: a key lacking here would show as "!KEY!", and a key that only
      // a translation has points to a stale or misspelt entry.
      for (const auto& key : reference) EXPECT_TRUE(keys.count(key)) << code << "_" << sheet << " lacks " << key;
      for (const auto& key : keys)
        EXPECT_TRUE(reference.count(key))
            << code << "_" << sheet << " has " << key << ", which " << defaultCode << " lacks";
    }
  }
  EXPECT_TRUE(log().texts(engine::LogLevel::Error).empty());
}

TEST_F(ShippedLanguagesTest, TheDefaultLanguageHoldsEveryKeyThePanelsAndTheServerUse) {
  const std::string defaultCode(
      LanguageCodeName(QertoLocalizationSettings::GetLanguageEnum(QertoLanguage::settings().defaultLangCode)));
  for (const auto& required : TextKeys::REQUIRED)
    EXPECT_TRUE(keysOf(defaultCode, std::string(required.sheet)).count(std::string(required.key)))
        << required.sheet << " lacks " << required.key;
  for (const auto& message : ServerMessageKeys::ALL) {
    // A message without a sheet has no file in which its key could be looked up.
    if (message.sheet.empty()) continue;
    EXPECT_TRUE(keysOf(defaultCode, std::string(message.sheet)).count(std::string(message.key)))
        << message.sheet << " lacks the server message " << message.key;
  }
}

TEST_F(ShippedLanguagesTest, EachLanguageLoadsAndNamesThePasswordAsTheRegistrationPanelExpects) {
  // The Spanish literal is split before its last letter because a hex escape takes every hex digit
  // that follows, so "\xB1a" would be read as one escape.
  struct Case {
    LanguageCode code;
    const char* password;
  } cases[] = {{LanguageCode::EN, "Password"},
               {LanguageCode::ES,
                "Contrase\xC3\xB1"
                "a"},
               {LanguageCode::FR, "Mot de passe"},
               {LanguageCode::PT_BR, "Senha"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(QertoLanguage::SwitchLanguage(c.code)) << LanguageCodeName(c.code);
    // Without a sheet name the lookup uses the first sheet of the settings, while the next check
    // names LOGIN_PANEL, so both files of the language must have loaded.
    EXPECT_EQ(QertoLanguage::Get(std::string(TextKeys::Labels::PASSWORD)), c.password);
    EXPECT_TRUE(QertoLanguage::Has("ERROR_NO_INTERNET", "LOGIN_PANEL"));
  }
  EXPECT_TRUE(log().texts(engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace localization_tests
