/*
 * Holds the one process-wide identity in a function-local static, so a read before the first set
 * returns the defaults.
 */
#include "engine/core/AppIdentity.h"

#include <utility>

namespace engine {
namespace {

AppIdentity& appIdentityValue() {
  static AppIdentity current;
  return current;
}

}  // namespace

void AppIdentity::set(AppIdentity value) { appIdentityValue() = std::move(value); }

const AppIdentity& AppIdentity::current() { return appIdentityValue(); }

}  // namespace engine
