/*
 * Stores one credential per player as a text file in the data folder, applying the same character
 * check on writing and on reading. Keep(), Of() and Forget() share fileName(), so they agree on
 * the path, and each does nothing for an empty player id or "0".
 */
#include "platform/PlayerCredentials.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "platform/VumSaveCache.h"

namespace Qerto::Framework::Managers {

namespace storage = engine::storage;

namespace {

constexpr size_t MOST_CREDENTIAL_CHARS = 256;

}  // namespace

std::string PlayerCredentials::fileName(const std::string& playerId) {
  return "/credential_" + VumSaveCache::SanitizedPlayerId(playerId) + ".txt";
}

bool PlayerCredentials::isPlainToken(const std::string& text) {
  // The empty text needs its own test, as all_of accepts an empty range.
  if (text.empty() || text.size() > MOST_CREDENTIAL_CHARS) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
  });
}

void PlayerCredentials::Keep(const std::string& playerId, const std::string& credential) {
  if (playerId.empty() || playerId == "0") return;
  const std::string path = storage::DataFolder::file(fileName(playerId));
  // A refused credential leaves an earlier file of this player in place.
  if (!isPlainToken(credential)) {
    engine::Log::warning("The server's credential for player " + playerId + " is not a plain token; not kept");
    return;
  }
  // Mode 0600 lets only the file's owner read and write it.
  auto result = storage::writeFileAtomic(path, credential, 0600);
  if (!result) engine::Log::error("Could not write " + path + ": " + result.error);
}

std::optional<std::string> PlayerCredentials::Of(const std::string& playerId) {
  if (playerId.empty() || playerId == "0") return std::nullopt;
  auto text = storage::readFile(storage::DataFolder::file(fileName(playerId)));
  // The text must match in full: even a line break at its end makes the result nullopt, the same
  // as for a missing file.
  if (!text || !isPlainToken(*text)) return std::nullopt;
  return text;
}

void PlayerCredentials::Forget(const std::string& playerId) {
  if (playerId.empty() || playerId == "0") return;
  const std::string path = storage::DataFolder::file(fileName(playerId));
  if (!storage::removeFile(path)) engine::Log::error("Could not delete " + path);
}

}  // namespace Qerto::Framework::Managers
