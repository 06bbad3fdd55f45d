#pragma once

#include <optional>
#include <string>

namespace Qerto::Framework::Managers {

// The credential the server handed out for each player this device logged in, registered or
// recovered as: the proof the requests about that player's data carry. Kept beside the player's
// other files in the data folder, as "/credential_<player id>.txt", readable by the user alone.
// A credential is a secret: nothing here logs or shows it.
class PlayerCredentials {
 public:
  // Replaces the player's credential; one that is not a plain token (it would go into a request
  // header as it stands) is not kept.
  static void Keep(const std::string& playerId, const std::string& credential);
  // None when there is none, or when what is there is not a plain token.
  static std::optional<std::string> Of(const std::string& playerId);
  static void Forget(const std::string& playerId);

  static std::string fileName(const std::string& playerId);
  // Letters, digits and "-._~", at most 256 of them.
  static bool isPlainToken(const std::string& text);
};

}  // namespace Qerto::Framework::Managers
