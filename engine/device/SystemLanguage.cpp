/*
 * Maps ISO language codes to the system's language values and those values to English display
 * names. The two directions are separate: a constant table, scanned in order, serves the codes,
 * and a switch serves the names. Chinese stays out of the table because its value also depends on
 * the region. Nothing here keeps mutable state, so the functions can be called in any order, and
 * input that matches nothing ends as Unknown instead of an error.
 */
#include "engine/device/SystemLanguage.h"

#include <array>
#include <utility>

namespace engine::device {
namespace {

// One row of the code table. Several rows may share a language, but a code should appear once,
// since the lookup stops at its first match. The view points at a string literal, so the row owns
// no memory.
struct IsoName {
  std::string_view iso;
  SystemLanguage language;
};

// Former codes that locales still use ("iw", "in", "nb") map like their current ones.
constexpr std::array kIso = {
    IsoName{"af", SystemLanguage::Afrikaans},     IsoName{"ar", SystemLanguage::Arabic},
    IsoName{"eu", SystemLanguage::Basque},        IsoName{"be", SystemLanguage::Belarusian},
    IsoName{"bg", SystemLanguage::Bulgarian},     IsoName{"ca", SystemLanguage::Catalan},
    IsoName{"cs", SystemLanguage::Czech},         IsoName{"da", SystemLanguage::Danish},
    IsoName{"nl", SystemLanguage::Dutch},         IsoName{"en", SystemLanguage::English},
    IsoName{"et", SystemLanguage::Estonian},      IsoName{"fo", SystemLanguage::Faroese},
    IsoName{"fi", SystemLanguage::Finnish},       IsoName{"fr", SystemLanguage::French},
    IsoName{"de", SystemLanguage::German},        IsoName{"el", SystemLanguage::Greek},
    IsoName{"he", SystemLanguage::Hebrew},        IsoName{"iw", SystemLanguage::Hebrew},
    IsoName{"hu", SystemLanguage::Hungarian},     IsoName{"is", SystemLanguage::Icelandic},
    IsoName{"id", SystemLanguage::Indonesian},    IsoName{"in", SystemLanguage::Indonesian},
    IsoName{"it", SystemLanguage::Italian},       IsoName{"ja", SystemLanguage::Japanese},
    IsoName{"ko", SystemLanguage::Korean},        IsoName{"lv", SystemLanguage::Latvian},
    IsoName{"lt", SystemLanguage::Lithuanian},    IsoName{"no", SystemLanguage::Norwegian},
    IsoName{"nb", SystemLanguage::Norwegian},     IsoName{"nn", SystemLanguage::Norwegian},
    IsoName{"pl", SystemLanguage::Polish},        IsoName{"pt", SystemLanguage::Portuguese},
    IsoName{"ro", SystemLanguage::Romanian},      IsoName{"ru", SystemLanguage::Russian},
    IsoName{"sh", SystemLanguage::SerboCroatian}, IsoName{"sr", SystemLanguage::SerboCroatian},
    IsoName{"hr", SystemLanguage::SerboCroatian}, IsoName{"sk", SystemLanguage::Slovak},
    IsoName{"sl", SystemLanguage::Slovenian},     IsoName{"es", SystemLanguage::Spanish},
    IsoName{"sv", SystemLanguage::Swedish},       IsoName{"th", SystemLanguage::Thai},
    IsoName{"tr", SystemLanguage::Turkish},       IsoName{"uk", SystemLanguage::Ukrainian},
    IsoName{"vi", SystemLanguage::Vietnamese},
};

}  // namespace

// The returned view refers to a string literal and stays valid for the whole run; callers need not
// copy it.
std::string_view systemLanguageName(SystemLanguage language) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new language that has no name yet.
  switch (language) {
    case SystemLanguage::Afrikaans:
      return "Afrikaans";
    case SystemLanguage::Arabic:
      return "Arabic";
    case SystemLanguage::Basque:
      return "Basque";
    case SystemLanguage::Belarusian:
      return "Belarusian";
    case SystemLanguage::Bulgarian:
      return "Bulgarian";
    case SystemLanguage::Catalan:
      return "Catalan";
    case SystemLanguage::Chinese:
      return "Chinese";
    case SystemLanguage::Czech:
      return "Czech";
    case SystemLanguage::Danish:
      return "Danish";
    case SystemLanguage::Dutch:
      return "Dutch";
    case SystemLanguage::English:
      return "English";
    case SystemLanguage::Estonian:
      return "Estonian";
    case SystemLanguage::Faroese:
      return "Faroese";
    case SystemLanguage::Finnish:
      return "Finnish";
    case SystemLanguage::French:
      return "French";
    case SystemLanguage::German:
      return "German";
    case SystemLanguage::Greek:
      return "Greek";
    case SystemLanguage::Hebrew:
      return "Hebrew";
    case SystemLanguage::Hungarian:
      return "Hungarian";
    case SystemLanguage::Icelandic:
      return "Icelandic";
    case SystemLanguage::Indonesian:
      return "Indonesian";
    case SystemLanguage::Italian:
      return "Italian";
    case SystemLanguage::Japanese:
      return "Japanese";
    case SystemLanguage::Korean:
      return "Korean";
    case SystemLanguage::Latvian:
      return "Latvian";
    case SystemLanguage::Lithuanian:
      return "Lithuanian";
    case SystemLanguage::Norwegian:
      return "Norwegian";
    case SystemLanguage::Polish:
      return "Polish";
    case SystemLanguage::Portuguese:
      return "Portuguese";
    case SystemLanguage::Romanian:
      return "Romanian";
    case SystemLanguage::Russian:
      return "Russian";
    // The codes "sh", "sr" and "hr" all end here, so a name cannot be turned back into the code it
    // came from.
    case SystemLanguage::SerboCroatian:
      return "Serbo-Croatian";
    case SystemLanguage::Slovak:
      return "Slovak";
    case SystemLanguage::Slovenian:
      return "Slovenian";
    case SystemLanguage::Spanish:
      return "Spanish";
    case SystemLanguage::Swedish:
      return "Swedish";
    case SystemLanguage::Thai:
      return "Thai";
    case SystemLanguage::Turkish:
      return "Turkish";
    case SystemLanguage::Ukrainian:
      return "Ukrainian";
    case SystemLanguage::Vietnamese:
      return "Vietnamese";
    case SystemLanguage::ChineseSimplified:
      return "Chinese (Simplified)";
    case SystemLanguage::ChineseTraditional:
      return "Chinese (Traditional)";
    case SystemLanguage::Unknown:
      return "Unknown";
  }
  // Reached only when the value is none of the enumerators, such as an integer cast to the enum.
  return "Unknown";
}

// Matching is exact and case-sensitive: "en" gives English, "EN" gives Unknown. The region counts
// only for "zh", so "pt" with "BR" is plain Portuguese.
SystemLanguage systemLanguageFromIso(std::string_view languageCode, std::string_view region) {
  if (languageCode == "zh") {
    if (region == "TW" || region == "HK" || region == "MO") return SystemLanguage::ChineseTraditional;
    if (region == "CN" || region == "SG") return SystemLanguage::ChineseSimplified;
    // An absent or other region leaves the script undecided: "zh" alone, or with "US", gives plain
    // Chinese.
    return SystemLanguage::Chinese;
  }
  for (const auto& entry : kIso)
    if (entry.iso == languageCode) return entry.language;
  // A well-formed code can still end here: "fil" has no row, so parsePosixLocale reports Unknown
  // yet keeps "fil" as the culture name.
  return SystemLanguage::Unknown;
}

}  // namespace engine::device
