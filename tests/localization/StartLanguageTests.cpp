/*
 * Checks how the first language is chosen from the settings, the device and the shipped files, and
 * what is logged when a step fails. The choice is made on the first use of QertoLanguage, so every
 * test writes its files and sets the device before asking. A table of cases covers the fallbacks,
 * and the tests after it cover the list of available languages and settings that are incomplete,
 * absent or unreadable.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "localization/QertoLanguage.h"
#include "tests/localization/LocalizationFixture.h"

namespace localization_tests {
namespace {

using namespace Qerto::Framework::Localization;
using engine::device::Device;
using engine::device::SystemLanguage;

struct StartCase {
  // Also becomes the name of the generated test, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  SystemLanguage system;
  const char* culture;  // "" is the invariant culture
  std::vector<std::string> shipped;
  bool useSystem;
  const char* defaultCode;
  LanguageCode expected;
  // The exact error lines in order; an empty list demands that the choice logs no error.
  std::vector<std::string> errors;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartLanguageTest : public LocalizationTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartLanguageTest, ChoosesFromTheDeviceWithFallbacks) {
  const StartCase& c = GetParam();
  // Builds, for example,
  // {"sheetTitles":["GENERAL"],"useSystemLanguagePerDefault":true,"defaultLangCode":"ES"}.
  writeSettings(std::string(R"({"sheetTitles":["GENERAL"],"useSystemLanguagePerDefault":)") +
                (c.useSystem ? "true" : "false") + R"(,"defaultLangCode":")" + c.defaultCode + "\"}");
  // Each file's text carries its own code, such as "hello ES", so the Get below shows that the
  // chosen file was loaded and not merely named.
  for (const auto& code : c.shipped) ship(code, "GENERAL", {{"HELLO", "hello " + code}});
  // Replaces the English device that the fixture set, and must come before CurrentLanguage, which
  // makes the choice.
  Device::setSystemLanguage(c.system);
  Device::setCultureName(c.culture);

  EXPECT_EQ(QertoLanguage::CurrentLanguage(), c.expected);
  EXPECT_EQ(QertoLanguage::Get("HELLO"), "hello " + std::string(LanguageCodeName(c.expected)));
  EXPECT_EQ(errors(), c.errors);
}

// A system language whose plain file is absent can match a regional one: English with only EN_GB
// and ES gives EN_GB, not the default ES. German matches nothing and gives the default. A culture
// is cut at the hyphen, so "xx-YY" is looked up as XX, logs an error and becomes EN, although the
// default is ES. With the system language off the device is ignored; a default DE that is not
// shipped logs two errors and ends at ES, although FR is listed first.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartLanguageTest,
    ::testing::Values(
        StartCase{"EnglishWithOnlyBritishFiles",
                  SystemLanguage::English,
                  "en-US",
                  {"EN_GB", "ES"},
                  true,
                  "ES",
                  LanguageCode::EN_GB,
                  {}},
        StartCase{"PortugueseWithOnlyBrazilianFiles",
                  SystemLanguage::Portuguese,
                  "pt-PT",
                  {"EN", "PT_BR"},
                  true,
                  "EN",
                  LanguageCode::PT_BR,
                  {}},
        StartCase{"UnlistedSystemLanguageUsesTheCulture",
                  SystemLanguage::Unknown,
                  "es",
                  {"EN", "ES"},
                  true,
                  "EN",
                  LanguageCode::ES,
                  {}},
        StartCase{"SimplifiedChineseUsesTheCulture",
                  SystemLanguage::ChineseSimplified,
                  "zh-CN",
                  {"EN", "ZH"},
                  true,
                  "EN",
                  LanguageCode::ZH,
                  {}},
        StartCase{
            "ShippedSystemLanguage", SystemLanguage::French, "fr-FR", {"EN", "FR"}, true, "EN", LanguageCode::FR, {}},
        StartCase{"UnshippedSystemLanguageGivesTheDefault",
                  SystemLanguage::German,
                  "de-DE",
                  {"EN", "ES"},
                  true,
                  "ES",
                  LanguageCode::ES,
                  {}},
        StartCase{"InvariantCultureGivesTheDefault",
                  SystemLanguage::Unknown,
                  "",
                  {"EN", "ES"},
                  true,
                  "ES",
                  LanguageCode::ES,
                  {}},
        StartCase{"CultureNamingNoLanguage",
                  SystemLanguage::Unknown,
                  "xx-YY",
                  {"EN", "ES"},
                  true,
                  "ES",
                  LanguageCode::EN,
                  {"ERORR: There is no language: [XX]"}},
        StartCase{"SystemLanguageOff",
                  SystemLanguage::French,
                  "fr-FR",
                  {"EN", "FR", "ES"},
                  false,
                  "es",
                  LanguageCode::ES,
                  {}},
        StartCase{"SystemLanguageOffAndDefaultNotShipped",
                  SystemLanguage::French,
                  "fr-FR",
                  {"FR", "ES"},
                  false,
                  "DE",
                  LanguageCode::ES,
                  {"Could not switch from language N to DE", "Switched to ES instead"}},
        StartCase{"DefaultNamingNoLanguage",
                  SystemLanguage::English,
                  "en-US",
                  {"EN"},
                  false,
                  "english",
                  LanguageCode::EN,
                  {"ERORR: There is no language: [ENGLISH]"}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(LocalizationTest, AvailableLanguagesAreTheCodesWithADefaultSheetFileInCodeOrder) {
  writeDefaultSettings();
  // Shipped out of order on purpose, so that the sorted result cannot come from the order of
  // writing.
  for (const char* code : {"PT_BR", "EN", "ZU", "ES"}) ship(code, "GENERAL", {{"K", code}});
  // GENERAL is the first sheet, and only its file makes a language available; a file for
  // LOGIN_PANEL alone does not.
  ship("FR", "LOGIN_PANEL", {{"K", "only a later sheet"}});
  ship("xx", "GENERAL", {{"K", "not a code"}});
  EXPECT_EQ(QertoLanguage::GetLanguages(), (std::vector<std::string>{"EN", "ES", "PT_BR", "ZU"}));
  // Asking for the list has also chosen the start language, EN for the English device, and stored
  // it under this key.
  EXPECT_EQ(engine::storage::Settings::getString("Kel_lastLanguage"), "EN");
}

TEST_F(LocalizationTest, SettingsWithoutSheetTitlesShipNoLanguage) {
  // A missing sheetTitles member and an empty list must behave alike.
  for (const char* settings : {R"({"useSystemLanguagePerDefault":true,"defaultLangCode":"ES"})",
                               R"({"sheetTitles":[],"defaultLangCode":"ES"})"}) {
    // Drops the settings loaded in the previous round, which would otherwise still be in use; the
    // log is cleared separately.
    restart();
    log().clear();
    writeSettings(settings);
    // The file exists, yet ES is still not available, because no sheet title leads to it.
    ship("ES", "GENERAL", {{"K", "v"}});

    EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::N);
    EXPECT_TRUE(log().contains(engine::LogLevel::Info, "None available"));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Could not switch from language N to ES",
                                                  "Please verify that you have the file: Resources/Languages/ES"}));
    EXPECT_TRUE(QertoLanguage::GetLanguages().empty());
    log().clear();
    EXPECT_EQ(QertoLanguage::Get("K"), "");
    EXPECT_EQ(QertoLanguage::Get("K", "GENERAL"), "");
    EXPECT_FALSE(QertoLanguage::Has("K", "GENERAL"));
    // Three calls but only two errors: Has answers false without logging. With no first title to
    // fall back on, the Get without a sheet reports an empty name.
    EXPECT_EQ(errors(), (std::vector<std::string>{"The sheet with title \"\" does not exist!",
                                                  "The sheet with title \"GENERAL\" does not exist!"}));
  }
}

TEST_F(LocalizationTest, MissingOrUnreadableSettingsAreReportedAndLoadedAgainLater) {
  ship("EN", "GENERAL", {{"K", "v"}});
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::N);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error,
                             "The localization settings are missing: Languages/QertoLocalizationSettings"));

  // There is no restart between the steps of this test, so each one shows that a failed load is
  // not kept and that the next access reads the file again.
  writeSettings("{not json");
  log().clear();
  EXPECT_FALSE(QertoLanguage::settings().sheetTitles.has_value());
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "cannot be read"));

  writeDefaultSettings();
  // The same process recovers as soon as the file is valid.
  ASSERT_TRUE(QertoLanguage::settings().sheetTitles.has_value());
  EXPECT_EQ(QertoLanguage::settings().sheetTitles->front(), "GENERAL");
}

}  // namespace
}  // namespace localization_tests
