/*
 * Keeps one text in one per-user file. The read and the write both ask sessionFile() for the path
 * at each call, so a path given to setSessionFile counts from the next call on. An empty path
 * means there is nowhere to keep the text.
 */
#include "platform/VumAppPluginBridge.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"

namespace {

std::filesystem::path& configuredFile() {
  static std::filesystem::path file;
  // Registered once, on the first call, so that a reset of the static state also brings back the
  // default path.
  static const bool registered = [] {
    engine::StaticState::registerReset([] { configuredFile().clear(); });
    return true;
  }();
  (void)registered;
  return file;
}

std::filesystem::path defaultFile() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  // A relative value is passed over: with "data" the path is built from HOME instead.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "qerto-vumapp" / "active-session";
}

}  // namespace

std::filesystem::path VumAppPluginBridge::sessionFile() {
  return configuredFile().empty() ? defaultFile() : configuredFile();
}

void VumAppPluginBridge::setSessionFile(std::filesystem::path file) { configuredFile() = std::move(file); }

std::optional<std::string> VumAppPluginBridge::GetLoggedUserInfo() {
  std::filesystem::path file = sessionFile();
  if (file.empty()) return std::nullopt;
  return engine::storage::readFile(file);
}

void VumAppPluginBridge::SetLoggedUserInfo(const std::string& userInfo) {
  std::filesystem::path file = sessionFile();
  if (file.empty()) {
    engine::Log::warning("The active session cannot be kept: no home folder");
    return;
  }
  // The folder's error code is not examined; the result of the write below decides what is logged.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  auto result = engine::storage::writeFileAtomic(file, userInfo, 0600);
  if (!result) engine::Log::error("The active session could not be stored in " + file.string() + ": " + result.error);
}
