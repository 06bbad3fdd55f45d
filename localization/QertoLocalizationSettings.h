#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonFwd.h"
#include "localization/LanguageCode.h"

namespace Qerto::Framework::Localization {

// The packaged localization settings, stored as the JSON of this record.
struct QertoLocalizationSettings {
  // In load order; the first is the default sheet, whose file decides whether a language ships.
  std::optional<std::vector<std::string>> sheetTitles;
  bool useSystemLanguagePerDefault = true;
  std::string defaultLangCode = "EN";

  // The code named by the text, upper-cased; EN, with an error line, when it names none.
  static LanguageCode GetLanguageEnum(const std::string& langCode);

  VUM_RECORD_DECL(QertoLocalizationSettings)
};

}  // namespace Qerto::Framework::Localization
