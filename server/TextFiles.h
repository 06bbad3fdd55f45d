#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vum::server {

// Throws std::runtime_error when the file cannot be read.
std::string readTextFile(const std::filesystem::path& file);
// Writes the whole file through a temporary file in the same folder, synced and renamed, so a
// crash never leaves half a file. ownerOnly creates it readable by its owner alone (keys, tokens).
void writeTextFile(const std::filesystem::path& file, std::string_view text, bool ownerOnly = false);

}  // namespace vum::server
