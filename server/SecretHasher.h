#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vum::server {

// The cost of new hashes: Argon2id at OWASP's first recommended setting (19 MiB, two passes, one
// lane) unless the configuration asks for more (or, for tests, less). One lane always: every
// setting OWASP recommends has one, and the request threads already use every processor.
struct HashCost {
  std::uint32_t memoryKiB = 19 * 1024;
  std::uint32_t passes = 2;

  // What the library accepts for one lane, and a bound that keeps a typing error from taking
  // the machine's memory or hours per log-in.
  static constexpr std::uint32_t MIN_MEMORY_KIB = 8;
  static constexpr std::uint32_t MAX_MEMORY_KIB = 4 * 1024 * 1024;
  static constexpr std::uint32_t MAX_PASSES = 64;
};

// Salted Argon2id hashes of passwords and recovery answers, in the library's encoded form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own cost. Hashes stored
// before read "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" and are still verified.
//
// Each derivation takes its memory for as long as it runs, so only as many run at once as the
// process has processors (when the hasher is made); the others wait for a turn. Without that bound a burst of log-ins
// on hundreds of request threads would take hundreds of times 19 MiB.
class SecretHasher {
 public:
  explicit SecretHasher(HashCost cost);
  ~SecretHasher();
  SecretHasher(SecretHasher&&) noexcept;
  SecretHasher& operator=(SecretHasher&&) noexcept;

  std::string hash(std::string_view secret) const;
  // False for a wrong secret and for a stored text that is no hash of either kind.
  bool verify(std::string_view secret, std::string_view stored) const;
  // True for a stored hash weaker than new ones: every PBKDF2 hash, and Argon2id hashes with less
  // memory or fewer passes than the current cost.
  bool isWeakerThanNew(std::string_view stored) const;
  // Spends the time a verification takes, for names that have no account, so that the reply
  // time does not tell which user names exist.
  void spendVerificationTime(std::string_view secret) const;

  const HashCost& cost() const { return cost_; }

  static std::string randomHex(std::size_t bytes);
  static bool constantTimeEquals(std::string_view a, std::string_view b);

 private:
  class Turns;
  HashCost cost_;
  std::unique_ptr<Turns> turns_;
};

}  // namespace vum::server
