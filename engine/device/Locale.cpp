/*
 * Turns POSIX locale names into a culture name and a system language: the environment lookup picks
 * one variable, the parser splits and checks its value, and a rejected language leaves the
 * default, invariant result.
 */
#include "engine/device/Locale.h"

#include <cstdlib>

namespace engine::device {
namespace {

// Compares with ASCII ranges, so the process's C locale has no say; empty text fails.
bool allLetters(std::string_view s, bool upper) {
  if (s.empty()) return false;
  for (char c : s)
    if (upper ? (c < 'A' || c > 'Z') : (c < 'a' || c > 'z')) return false;
  return true;
}

}  // namespace

std::string LocaleInfo::twoLetterLanguageName() const {
  if (isInvariant()) return "iv";
  return cultureName.substr(0, cultureName.find('-'));
}

LocaleInfo parsePosixLocale(std::string_view locale) {
  std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  std::string_view language = name.substr(0, name.find('_'));
  std::string_view region = language.size() < name.size() ? name.substr(language.size() + 1) : std::string_view{};
  LocaleInfo info;
  // "C" and "POSIX" are upper case and so never pass as a language code.
  if ((language.size() != 2 && language.size() != 3) || !allLetters(language, false)) return info;
  // A malformed region is dropped while the language stays: "es_419" gives "es-419", but "es_mx"
  // gives "es".
  if (!region.empty() && !allLetters(region, true) &&
      !(region.size() == 3 && region.find_first_not_of("0123456789") == std::string_view::npos))
    region = {};
  info.language = systemLanguageFromIso(language, region);
  info.cultureName = std::string(language);
  if (!region.empty()) info.cultureName += "-" + std::string(region);
  return info;
}

LocaleInfo localeFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A set "C" ends the search too.
    if (value && *value) return parsePosixLocale(value);
  }
  return {};
}

}  // namespace engine::device
