#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vum::server {

// The app's web page (scripts/web builds it), served on the API's HTTPS listener below "/play/",
// so that the API is the page's own origin.
struct WebPageFile {
  std::filesystem::path file;
  const char* contentType = "";
};

// The file a request below "/play/" names in the web build's folder: the page ("" or
// "vumplay.html"), its script, its wasm or its packed data, and nothing else. None when the
// name is another or the file is missing.
std::optional<WebPageFile> findWebPageFile(const std::filesystem::path& folder, std::string_view name);

}  // namespace vum::server
