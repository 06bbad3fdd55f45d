/*
 * Passes locale and address requests between the engine and SDL; the locale that preferredLocale
 * builds is what applyPreferredLocale stores in the device.
 */
#include "engine/backend/sdl/SystemServices.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/device/Device.h"

namespace engine::sdl {

std::optional<std::string> preferredLocale() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return std::nullopt;
  std::optional<std::string> out;
  // The country is optional: "es" with "MX" gives "es_MX", while "fr" without one stays "fr".
  if (locales[0].language && locales[0].language[0]) {
    out = std::string(locales[0].language);
    if (locales[0].country && locales[0].country[0]) *out += std::string("_") + locales[0].country;
  }
  // The strings are copied by now; one free releases the whole list.
  SDL_free(locales);
  return out;
}

bool applyPreferredLocale() {
  auto locale = preferredLocale();
  if (!locale) return false;
  device::Device::setLocale(*locale);
  return true;
}

bool openAddressWithSdl(const std::string& address) {
  if (SDL_OpenURL(address.c_str()) == 0) return true;
  Log::error("Could not open " + address + ": " + SDL_GetError());
  return false;
}

}  // namespace engine::sdl
