/*
 * Compares the requested name with a fixed list, so a name such as "../x" matches nothing and is
 * not joined to the folder.
 */
#include "server/WebPage.h"

#include <array>
#include <utility>

namespace vum::server {

std::optional<WebPageFile> findWebPageFile(const std::filesystem::path& folder, std::string_view name) {
  // An empty folder would otherwise make the path relative to the working directory.
  if (folder.empty()) return std::nullopt;
  static constexpr std::array<std::pair<std::string_view, const char*>, 4> files{{
      {"vumplay.html", "text/html; charset=utf-8"},
      {"vumplay.js", "text/javascript; charset=utf-8"},
      // The browser compiles the wasm while it downloads only with this type.
      {"vumplay.wasm", "application/wasm"},
      {"vumplay.data", "application/octet-stream"},
  }};
  if (name.empty()) name = "vumplay.html";
  for (const auto& [fileName, type] : files) {
    if (name != fileName) continue;
    std::error_code ec;
    auto path = folder / fileName;
    // The error_code overload returns false on a failed lookup instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return WebPageFile{path, type};
  }
  return std::nullopt;
}

}  // namespace vum::server
