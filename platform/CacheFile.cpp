/*
 * Reads, writes and deletes files of the data folder while keeping whatever cannot be read. A
 * failed read moves the file aside; if that fails too, its name goes into leftInPlace_. Writing
 * and deleting first pass through clear, which tries the move again and refuses as long as it
 * fails.
 */
#include "platform/CacheFile.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"

namespace Qerto::Framework::Managers {

namespace storage = engine::storage;
using engine::Log;

// Shared by all callers; a name leaves it when a later move succeeds or the static state is reset.
std::set<std::string> CacheFile::leftInPlace_;

namespace {

// ".unreadable-" and the local date and time, so that files set aside at different times keep
// apart and sort by when they were found.
std::string asideSuffix() {
  const auto now = engine::device::Device::localNow();
  char text[64];
  // The zero padding makes the names sort by time; with a four-digit year the suffix has 27
  // characters and fits the buffer.
  std::snprintf(text, sizeof text, ".unreadable-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return text;
}

// False (logged) when it stays where it is.
bool putAside(const std::string& path, const std::string& reason) {
  storage::MoveResult moved = storage::moveAside(path, asideSuffix());
  if (!moved) {
    Log::error("Could not read " + path + ": " + reason + "; nor move it aside (" + moved.error +
               "): it is kept as it is and not written over");
    return false;
  }
  Log::warning("Could not read " + path + ": " + reason + "; moved it aside to " + moved.to.string());
  return true;
}

}  // namespace

std::optional<std::string> CacheFile::read(const std::string& fileName) {
  const std::string path = storage::DataFolder::file(fileName);
  storage::ReadResult result = storage::readFileOrReason(path);
  if (!result.error.empty()) setAside(fileName, result.error);
  return std::move(result.text);
}

CacheFile::PieceRead CacheFile::readPieces(const std::string& fileName,
                                           const std::function<bool(std::string_view)>& onPiece) {
  storage::PieceReadResult result = storage::readFilePieces(storage::DataFolder::file(fileName), onPiece);
  // Tested first, so an error wins over found and stopped.
  if (!result.error.empty()) {
    setAside(fileName, result.error);
    return PieceRead::Unreadable;
  }
  if (!result.found) return PieceRead::Missing;
  return result.stopped ? PieceRead::Stopped : PieceRead::Whole;
}

void CacheFile::setAside(const std::string& fileName, const std::string& reason) {
  if (putAside(storage::DataFolder::file(fileName), reason))
    leftInPlace_.erase(fileName);
  else
    leftInPlace_.insert(fileName);
}

bool CacheFile::clear(const std::string& fileName) {
  // A file not in the set passes without any move.
  if (!leftInPlace_.count(fileName)) return true;
  setAside(fileName, "it could not be read before");
  // setAside returns nothing, so the set tells whether the move worked.
  return !leftInPlace_.count(fileName);
}

bool CacheFile::write(const std::string& fileName, std::string_view text) {
  // The array lives until the call returns, as the span only points at it.
  const std::string_view pieces[] = {text};
  return write(fileName, pieces);
}

bool CacheFile::write(const std::string& fileName, std::span<const std::string_view> pieces) {
  const std::string path = storage::DataFolder::file(fileName);
  if (!clear(fileName)) {
    Log::error("Could not write " + path + ": the file there could not be read and is kept");
    return false;
  }
  storage::WriteResult result = storage::writeFileAtomic(path, pieces);
  if (!result) Log::error("Could not write " + path + ": " + result.error);
  return result.ok;
}

bool CacheFile::remove(const std::string& fileName) {
  const std::string path = storage::DataFolder::file(fileName);
  // The order matters: a failed clear skips the deletion, and a file that clear has moved keeps
  // its copy under the dated name.
  if (clear(fileName) && storage::removeFile(path)) return true;
  Log::error("Could not delete " + path);
  return false;
}

void CacheFile::removeStaleTemporaryFiles() {
  const auto folder = storage::DataFolder::path();
  // The minute's age spares the temporary file of a write that has just begun.
  const size_t removed = storage::removeStaleTemporaryFiles(folder, std::chrono::minutes(1));
  if (removed > 0)
    Log::info("Removed " + std::to_string(removed) + " temporary files of interrupted writes from " + folder.string());
}

// Runs during static initialization; the value only gives the registration something to
// initialize.
const bool CacheFile::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] { leftInPlace_.clear(); });
  return true;
}();

}  // namespace Qerto::Framework::Managers
