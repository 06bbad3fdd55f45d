#include <algorithm>
#include <system_error>

#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"

#ifndef VUM_SOURCE_RESOURCES
#define VUM_SOURCE_RESOURCES ""
#endif

namespace engine::storage {
namespace {

std::filesystem::path& configured() {
  static std::filesystem::path folder;
  return folder;
}

const bool resetRegistered = [] {
  StaticState::registerReset([] { configured().clear(); });
  return true;
}();

std::filesystem::path executableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path defaultRoot() {
  std::error_code ec;
  auto exeFolder = executableFolder();
  if (!exeFolder.empty() && std::filesystem::is_directory(exeFolder / "resources", ec)) return exeFolder / "resources";
  return std::filesystem::path(VUM_SOURCE_RESOURCES);
}

// The relative path inside the root, or none when the path would leave it.
std::optional<std::filesystem::path> insideRoot(std::string_view text) {
  std::filesystem::path p(text);
  if (text.empty() || p.is_absolute() || p.has_root_name()) return std::nullopt;
  for (auto& part : p)
    if (part == "..") return std::nullopt;
  if (!p.has_filename()) return std::nullopt;
  return p;
}

}  // namespace

std::filesystem::path Resources::root() {
  (void)resetRegistered;
  return configured().empty() ? defaultRoot() : configured();
}

void Resources::setRoot(std::filesystem::path folder) { configured() = std::move(folder); }

void Resources::useDefaultRoot() { configured().clear(); }

std::optional<std::filesystem::path> Resources::locate(std::string_view pathWithoutExtension) {
  auto relative = insideRoot(pathWithoutExtension);
  if (!relative) return std::nullopt;
  std::filesystem::path exact = root() / *relative;
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;

  std::filesystem::path folder = exact.parent_path();
  std::string stem = exact.filename().string();
  std::vector<std::filesystem::path> matches;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const auto& p = it->path();
    if (p.stem() == stem && p.has_extension() && it->is_regular_file(ec)) matches.push_back(p);
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> Resources::loadText(std::string_view pathWithoutExtension) {
  auto file = locate(pathWithoutExtension);
  return file ? readFile(*file) : std::nullopt;
}

std::optional<std::vector<unsigned char>> Resources::loadBytes(std::string_view pathWithoutExtension) {
  auto text = loadText(pathWithoutExtension);
  if (!text) return std::nullopt;
  return std::vector<unsigned char>(text->begin(), text->end());
}

bool Resources::exists(std::string_view pathWithoutExtension) { return locate(pathWithoutExtension).has_value(); }

}  // namespace engine::storage
