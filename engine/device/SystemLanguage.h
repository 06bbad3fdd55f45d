#pragma once

#include <string_view>

namespace engine::device {

// The language the device's system is set to, as the platform names it.
enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
};

// The display name: "English", "Serbo-Croatian", "Chinese (Simplified)", "Unknown".
std::string_view systemLanguageName(SystemLanguage language);

// The system language of an ISO 639 language code and optional region ("pt", "zh" + "TW");
// Unknown for a code the system has no language for.
SystemLanguage systemLanguageFromIso(std::string_view languageCode, std::string_view region = {});

}  // namespace engine::device
