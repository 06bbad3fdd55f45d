/*
 * Checks the fixed tables and text helpers under the localization: the list of language codes with
 * their names, the parsing of a code from text, the decoding of XML entities and the mapping from
 * device languages to codes. The parsing tests also read the log, because an unknown code is
 * reported there and answered with EN. The other tests compare plain return values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "localization/LanguageCode.h"
#include "localization/QertoLanguage.h"
#include "localization/QertoLocalizationSettings.h"
#include "localization/StringExtensions.h"
#include "tests/localization/LocalizationFixture.h"

namespace localization_tests {
namespace {

using namespace Qerto::Framework::Localization;
using engine::device::SystemLanguage;

TEST(LanguageCodes, AllValuesInOrderWithTheirNames) {
  EXPECT_EQ(AllLanguageCodes().size(), 205u);
  for (size_t i = 0; i < AllLanguageCodes().size(); ++i) {
    LanguageCode code = AllLanguageCodes()[i];
    // A code's number is its position in the list, so inserting or reordering a value shifts the
    // ones after it; the fixed numbers below catch that.
    EXPECT_EQ(static_cast<size_t>(code), i);
    EXPECT_EQ(LanguageCodeFromName(LanguageCodeName(code)), code);
  }
  EXPECT_EQ(static_cast<int>(LanguageCode::N), 0);
  EXPECT_EQ(static_cast<int>(LanguageCode::EN), 44);
  EXPECT_EQ(static_cast<int>(LanguageCode::EN_GB), 51);
  EXPECT_EQ(static_cast<int>(LanguageCode::ES), 57);
  EXPECT_EQ(static_cast<int>(LanguageCode::PT), 147);
  EXPECT_EQ(static_cast<int>(LanguageCode::PT_BR), 148);
  EXPECT_EQ(static_cast<int>(LanguageCode::ZU), 204);
  EXPECT_EQ(LanguageCodeName(LanguageCode::ZH_SG), "ZH_SG");
  // One past ZU, the last value at 204: a number outside the list gives an empty name.
  EXPECT_EQ(LanguageCodeName(static_cast<LanguageCode>(205)), "");
}

class GetLanguageEnumTest : public testing_support::WorldTest {};

TEST_F(GetLanguageEnumTest, UpperCasesAndFallsBackToEnglishWithAnError) {
  EXPECT_EQ(QertoLocalizationSettings::GetLanguageEnum("pt_br"), LanguageCode::PT_BR);
  EXPECT_EQ(QertoLocalizationSettings::GetLanguageEnum("Es"), LanguageCode::ES);
  EXPECT_EQ(QertoLocalizationSettings::GetLanguageEnum("n"), LanguageCode::N);
  EXPECT_TRUE(log().texts(engine::LogLevel::Error).empty());

  EXPECT_EQ(QertoLocalizationSettings::GetLanguageEnum("xx"), LanguageCode::EN);
  // Only the case is changed, not the separator: "pt-BR" becomes PT-BR, which is no code, while
  // "pt_br" above becomes PT_BR.
  EXPECT_EQ(QertoLocalizationSettings::GetLanguageEnum("pt-BR"), LanguageCode::EN);
  EXPECT_EQ(QertoLocalizationSettings::GetLanguageEnum(""), LanguageCode::EN);
  // The messages show the text after upper-casing and are matched letter for letter, in the order
  // of the calls.
  EXPECT_EQ(log().texts(engine::LogLevel::Error),
            (std::vector<std::string>{"ERORR: There is no language: [XX]", "ERORR: There is no language: [PT-BR]",
                                      "ERORR: There is no language: []"}));
}

TEST(UnescapeXML, DecodesTheFiveEntitiesOnceInItsOrder) {
  // "&amp;lt;" must give "&lt;" and not "<": an ampersand that has just been decoded may not start
  // another entity. An entity without its semicolon stays as it is.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"&apos;&quot;&gt;&lt;&amp;", "'\"><&"},
      {"&amp;lt;", "&lt;"},
      {"&amp;amp;", "&amp;"},
      {"a &lt b", "a &lt b"},
      {"&amp;&amp;", "&&"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringExtensions::UnescapeXML(c.in), c.out) << c.in;
  EXPECT_EQ(StringExtensions::UnescapeXML(std::optional<std::string>{}), std::nullopt);
}

TEST_F(LocalizationTest, SystemLanguageNamesMapToCodes) {
  writeDefaultSettings();
  // Both ChineseSimplified and ChineseTraditional give N, just like Unknown; the start language is
  // then taken from the culture, as with "zh-CN" giving ZH in the start language cases.
  struct Case {
    SystemLanguage language;
    LanguageCode code;
  } cases[] = {
      {SystemLanguage::English, LanguageCode::EN},           {SystemLanguage::Portuguese, LanguageCode::PT},
      {SystemLanguage::SerboCroatian, LanguageCode::SH},     {SystemLanguage::Hebrew, LanguageCode::HE},
      {SystemLanguage::Norwegian, LanguageCode::NO},         {SystemLanguage::Ukrainian, LanguageCode::UK},
      {SystemLanguage::Chinese, LanguageCode::ZH},           {SystemLanguage::ChineseSimplified, LanguageCode::N},
      {SystemLanguage::ChineseTraditional, LanguageCode::N}, {SystemLanguage::Unknown, LanguageCode::N},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QertoLanguage::LanguageNameToCode(c.language), c.code) << systemLanguageName(c.language);
}

}  // namespace
}  // namespace localization_tests
