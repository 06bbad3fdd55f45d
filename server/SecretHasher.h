#pragma once

#include <string>
#include <string_view>

namespace vum::server {

// Salted PBKDF2-HMAC-SHA256 for passwords and recovery answers. A stored hash reads
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so the cost can be raised later without
// making the hashes already stored unreadable.
class SecretHasher {
 public:
  explicit SecretHasher(int iterations) : iterations_(iterations) {}

  std::string hash(std::string_view secret) const;
  // False for a wrong secret and for a stored text that is not a hash of this kind.
  static bool verify(std::string_view secret, std::string_view stored);
  // Spends the time a verification takes, for names that have no account, so that the reply
  // time does not tell which user names exist.
  void spendVerificationTime(std::string_view secret) const;

  int iterations() const { return iterations_; }

  static std::string randomHex(std::size_t bytes);
  static bool constantTimeEquals(std::string_view a, std::string_view b);

 private:
  int iterations_;
};

}  // namespace vum::server
