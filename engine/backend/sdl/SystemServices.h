#pragma once

#include <optional>
#include <string>

namespace engine::sdl {

// The first of the user's preferred locales as SDL reports it, as a POSIX locale name ("es_MX",
// "fr"); none when SDL reports none (as for LANG=C.UTF-8).
std::optional<std::string> preferredLocale();

// Sets the device's language and culture from the preferred locale; without one the device
// keeps what it read from the environment. True when a locale was applied.
bool applyPreferredLocale();

// Opens an address with the system through SDL (browser, store). False, with the reason in the
// console log, when SDL could not hand it on.
bool openAddressWithSdl(const std::string& address);

}  // namespace engine::sdl
