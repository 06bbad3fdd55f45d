#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vum::server {

// The one-question recovery offers the account's real answer among decoys, so the server must be
// able to show that answer again; it is kept sealed with AES-256-GCM under a key of the server's
// own (beside the salted hash that decides whether an answer is right), never in the clear.
class AnswerSealer {
 public:
  explicit AnswerSealer(const std::string& keyHex);
  // Reads the key file, creating it (owner-only) with a fresh random key when it does not exist.
  static AnswerSealer fromKeyFile(const std::filesystem::path& file);

  std::string seal(std::string_view text) const;
  // None when the text was not sealed with this key or was altered.
  std::optional<std::string> open(std::string_view sealed) const;

 private:
  std::string key_;  // 32 raw bytes
};

}  // namespace vum::server
