#pragma once

#include <string>
#include <string_view>

#include "engine/device/SystemLanguage.h"

namespace engine::device {

// The user's language and culture as the system reports them.
struct LocaleInfo {
  SystemLanguage language = SystemLanguage::Unknown;
  // "es-MX", "pt-BR", "fr"; empty for the invariant culture.
  std::string cultureName;

  bool isInvariant() const { return cultureName.empty(); }
  // The culture's ISO 639 language code ("es"); "iv" for the invariant culture.
  std::string twoLetterLanguageName() const;
};

// Reads a POSIX locale name such as "es_MX.UTF-8", "pt_BR", "sr_RS@latin" or "fr". "C", "POSIX",
// "C.UTF-8", an empty text and anything that does not begin with a language code give the
// invariant culture.
LocaleInfo parsePosixLocale(std::string_view locale);

// The locale that governs messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty.
LocaleInfo localeFromEnvironment();

}  // namespace engine::device
