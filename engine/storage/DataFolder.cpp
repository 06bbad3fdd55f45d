/*
 * Decides where the app keeps its data and creates that folder on demand. An empty configured
 * folder stands for the default, which is worked out afresh on each path() call, so changes to the
 * setting take effect at once.
 */
#include <cstdlib>
#include <system_error>

#include "engine/core/AppIdentity.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"

namespace engine::storage {
namespace {

// A static inside a function is built at first use, whatever the order of static initialisation.
std::filesystem::path& configuredFolder() {
  static std::filesystem::path folder;
  return folder;
}

const bool dataFolderResetRegistered = [] {
  StaticState::registerReset([] { configuredFolder().clear(); });
  return true;
}();

}  // namespace

std::filesystem::path DataFolder::defaultPath() {
  const std::string& name = AppIdentity::current().name;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; HOME comes next, then the temporary
  // folder.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / name;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / name;
  return std::filesystem::temp_directory_path() / name;
}

std::filesystem::path DataFolder::path() {
  (void)dataFolderResetRegistered;
  std::filesystem::path folder = configuredFolder().empty() ? defaultPath() : configuredFolder();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // Only logged: the caller still gets the path, and its own file access then fails.
    if (ec) Log::error("Cannot create the data folder '" + folder.string() + "': " + ec.message());
  }
  return folder;
}

void DataFolder::setPath(std::filesystem::path folder) { configuredFolder() = std::move(folder); }

void DataFolder::useDefault() { configuredFolder().clear(); }

// Plain joining, so the name has to bring its slash: "/save.json".
std::string DataFolder::file(std::string_view nameWithSlash) { return path().string() + std::string(nameWithSlash); }

}  // namespace engine::storage
