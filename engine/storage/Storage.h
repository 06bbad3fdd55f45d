#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::storage {

// The app's writable folder. Defaults to the user's data directory for the app, named after its
// identity ($XDG_DATA_HOME/<name>, else ~/.local/share/<name>); the command line can set another.
// path() creates the folder when it is missing.
class DataFolder {
 public:
  static std::filesystem::path path();
  static void setPath(std::filesystem::path folder);
  // Back to the user's data directory.
  static void useDefault();
  static std::filesystem::path defaultPath();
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
// A failure leaves the old file as it was and no temporary file behind. The new file gets the
// permission bits of mode, less the process's umask (0600 keeps a file private to the user).
WriteResult writeFileAtomic(const std::filesystem::path& file, std::string_view content, unsigned mode = 0666);
// The same, the file's content being the pieces one after the other: a text made of many parts is
// written without first joining it into one.
WriteResult writeFileAtomic(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                            unsigned mode = 0666);
// The whole file, or none when it does not exist or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);
bool fileExists(const std::filesystem::path& file);
// True when the file is gone afterwards (a file that never existed counts as removed).
bool removeFile(const std::filesystem::path& file);

// What reading a file found: its whole text, nothing at the path, or something there that could
// not be read (no permission, a read error, a folder or another kind of entry in its place).
struct ReadResult {
  std::optional<std::string> text;
  std::string error;  // the reason when something is there but could not be read
  bool missing() const { return !text && error.empty(); }
};
ReadResult readFileOrReason(const std::filesystem::path& file);

// The same a piece at a time, for files too large to hold twice: onPiece gets the pieces in
// order and stops the read by returning false. found: a file was there and read (to the end
// unless stopped); error: the reason, as readFileOrReason gives it, when something there could
// not be read (pieces may have been given before a read error).
struct PieceReadResult {
  bool found = false;
  bool stopped = false;
  std::string error;
};
PieceReadResult readFilePieces(const std::filesystem::path& file, const std::function<bool(std::string_view)>& onPiece);

// Renames whatever is at the path to the path followed by suffix, never replacing anything: when
// that name is taken, "-2", "-3" ... follow it. On success, error is empty and to the new path.
struct MoveResult {
  std::filesystem::path to;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};
MoveResult moveAside(const std::filesystem::path& file, std::string_view suffix);

// Removes the temporary files that writeFileAtomic leaves in the folder when the process dies
// in the middle of a write, if their last change is older than minAge (a write in progress in
// another process stays). The number removed.
size_t removeStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds minAge);

// Persisted key-value preferences; survives restarts. The values live in "settings.json" in the
// data folder, which every change rewrites atomically. Reading a key as the other kind of value
// gives the fallback.
class Settings {
 public:
  static bool hasKey(const std::string& key);
  static std::string getString(const std::string& key, const std::string& fallback = "");
  static int getInt(const std::string& key, int fallback = 0);
  static float getFloat(const std::string& key, float fallback = 0);
  static void setString(const std::string& key, const std::string& value);
  static void setInt(const std::string& key, int value);
  static void setFloat(const std::string& key, float value);
  static void deleteKey(const std::string& key);
  static void deleteAll();
  // Writes the store's file; false (with an error line in the console log) when it could not.
  static bool save();
  // Forgets what is in memory so the next access reads the file again (tests, folder changes).
  static void reload();
  static std::filesystem::path filePath();
};

// Packaged resources, found by path without extension under the resources folder: by default
// the folder "resources" next to the executable, else the source tree's resources folder; the
// command line can set another.
class Resources {
 public:
  static std::filesystem::path root();
  static void setRoot(std::filesystem::path folder);
  static void useDefaultRoot();
  // The file for a path without extension ("Languages/EN_GB_LOGIN_PANEL"), if one exists. A file
  // named exactly so is taken first; otherwise the first file, by name, whose name without its
  // last extension matches. Paths that leave the root ("..", absolute paths) find nothing.
  static std::optional<std::filesystem::path> locate(std::string_view pathWithoutExtension);
  static std::optional<std::string> loadText(std::string_view pathWithoutExtension);
  static std::optional<std::vector<unsigned char>> loadBytes(std::string_view pathWithoutExtension);
  static bool exists(std::string_view pathWithoutExtension);
};

}  // namespace engine::storage
