#pragma once

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace Qerto::Framework::Managers {

// The platform's own files in the persistent data folder ("/sessionsCache_42.db"), as the
// sessions cache and the game saves read and write them.
//
// Something that is there but cannot be read (no permission, a read error, a folder in its place,
// or text that is not the record it should hold) may be the only copy of a player's sessions or
// save: it is never written over or deleted, but moved aside under a dated name
// ("sessionsCache_42.db.unreadable-20261225-034137") with a warning giving the reason.
class CacheFile {
 public:
  // The file's whole text; none when there is no file, or when what is there could not be read
  // (it was moved aside).
  static std::optional<std::string> read(const std::string& fileName);
  // The same a piece at a time, for a file too large to hold twice.
  enum class PieceRead { Missing, Unreadable, Stopped, Whole };
  static PieceRead readPieces(const std::string& fileName, const std::function<bool(std::string_view)>& onPiece);
  // For a file whose text is not the record it should hold.
  static void setAside(const std::string& fileName, const std::string& reason);
  // Replaces the whole file; false, logged as "Could not write <file>: <reason>", when it could
  // not.
  static bool write(const std::string& fileName, std::string_view text);
  // The same, the text being the pieces one after the other.
  static bool write(const std::string& fileName, std::span<const std::string_view> pieces);
  // True when the file is gone afterwards; false, logged, when it could not be deleted.
  static bool remove(const std::string& fileName);
  // The temporary files that writes killed halfway leave in the data folder, once they are a
  // minute old.
  static void removeStaleTemporaryFiles();

 private:
  // Whether the file is out of the way, moving it aside once more if it was left in place.
  static bool clear(const std::string& fileName);

  // Files found unreadable that could not be moved aside: never replaced nor deleted.
  static std::set<std::string> leftInPlace_;
  static const bool stateResetRegistered_;
};

}  // namespace Qerto::Framework::Managers
