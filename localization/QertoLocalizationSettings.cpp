/*
 * Defines the settings' JSON record and turns a language code's text into the enum value, with EN
 * as the fallback.
 */
#include "localization/QertoLocalizationSettings.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace Qerto::Framework::Localization {

VUM_RECORD_DEF(QertoLocalizationSettings, sheetTitles, useSystemLanguagePerDefault, defaultLangCode)

LanguageCode QertoLocalizationSettings::GetLanguageEnum(const std::string& langCode) {
  std::string upper = langCode;
  // Raises only a to z and leaves other bytes alone: "es" becomes "ES".
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (auto code = LanguageCodeFromName(upper)) return *code;
  engine::Log::error("ERORR: There is no language: [" + upper + "]");
  return LanguageCode::EN;
}

}  // namespace Qerto::Framework::Localization
