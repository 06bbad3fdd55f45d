#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::storage {

// The app's writable folder. Defaults to the user's data directory for the app
// ($XDG_DATA_HOME/vumplay, else ~/.local/share/vumplay); the command line can set another.
class DataFolder {
 public:
  static std::filesystem::path path();
  static void setPath(std::filesystem::path folder);
  // The folder's path as text followed by a name that begins with "/", as the platform code
  // builds its file names ("/cache.txt").
  static std::string file(std::string_view nameWithSlash);
};

struct WriteResult {
  bool ok = true;
  std::string error;  // the reason when !ok
  explicit operator bool() const { return ok; }
};

// Writes the whole file as UTF-8 and replaces the old one atomically and durably: a temporary
// file in the same folder, flushed and synced, renamed over the old one, then the folder synced.
// A failure leaves the old file as it was.
WriteResult writeFileAtomic(const std::filesystem::path& file, std::string_view content);
// The whole file, or none when it does not exist or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);
bool fileExists(const std::filesystem::path& file);
// True when the file is gone afterwards.
bool removeFile(const std::filesystem::path& file);

// Persisted key-value preferences; survives restarts (a file in the data folder).
class Settings {
 public:
  static bool hasKey(const std::string& key);
  static std::string getString(const std::string& key, const std::string& fallback = "");
  static int getInt(const std::string& key, int fallback = 0);
  static void setString(const std::string& key, const std::string& value);
  static void setInt(const std::string& key, int value);
  static void deleteKey(const std::string& key);
  static void save();
  // Forgets what is in memory so the next access reads the file again (tests, folder changes).
  static void reload();
};

// Packaged resources, found by path without extension under the resources folder (next to the
// executable, or configured).
class Resources {
 public:
  static std::filesystem::path root();
  static void setRoot(std::filesystem::path folder);
  // The file for a path without extension ("Languages/EN_GB_LOGIN_PANEL"), if one exists.
  static std::optional<std::filesystem::path> locate(std::string_view pathWithoutExtension);
  static std::optional<std::string> loadText(std::string_view pathWithoutExtension);
  static std::optional<std::vector<unsigned char>> loadBytes(std::string_view pathWithoutExtension);
  static bool exists(std::string_view pathWithoutExtension);
};

}  // namespace engine::storage
