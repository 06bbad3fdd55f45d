/*
 * Derives and checks salted hashes of secrets: new ones with Argon2id, and stored ones of either
 * kind, told apart by their prefix. Every derivation, for a new hash, a check or a name without an
 * account, runs inside take() of the hasher's Turns, the one piece of state that threads share.
 * Parsing a stored hash for its cost derives nothing, so it needs no turn. Malformed stored text
 * gives false or no value, while a failure to make random bytes or a new hash throws.
 */
#include "server/SecretHasher.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sched.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vum::server {

namespace {

constexpr std::string_view PBKDF2_PREFIX = "pbkdf2-sha256";
constexpr std::string_view ARGON2_PREFIX = "$argon2id$";
constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t HASH_BYTES = 32;
constexpr std::uint32_t LANES = 1;

std::string toHex(const unsigned char* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// Takes lower-case digits only, as toHex() writes them: "0a" gives the byte 10, "0A" is refused.
// Empty text succeeds with no bytes, and after a failure out may hold the bytes read so far.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

std::vector<unsigned char> randomBytes(std::size_t count) {
  std::vector<unsigned char> buffer(count);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
    throw std::runtime_error("no random bytes available");
  return buffer;
}

std::string argon2Hash(std::string_view secret, const std::vector<unsigned char>& salt, const HashCost& cost) {
  // The library's length counts the terminating NUL and may exceed the text written, so the string
  // is cut at the first NUL below.
  std::string encoded(argon2_encodedlen(cost.passes, cost.memoryKiB, LANES, static_cast<std::uint32_t>(salt.size()),
                                        HASH_BYTES, Argon2_id),
                      '\0');
  int rc = argon2id_hash_encoded(cost.passes, cost.memoryKiB, LANES, secret.data(), secret.size(), salt.data(),
                                 salt.size(), HASH_BYTES, encoded.data(), encoded.size());
  if (rc != ARGON2_OK) throw std::runtime_error(std::string("key derivation failed: ") + argon2_error_message(rc));
  encoded.resize(encoded.find('\0'));
  return encoded;
}

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
bool verifyPbkdf2(std::string_view secret, std::string_view stored) {
  // Cuts the text up to the next '$' off the front of stored. It returns false when no '$' is
  // left, so after three successful calls stored holds just the hash digits.
  auto next = [&stored](std::string_view& part) {
    auto pos = stored.find('$');
    part = stored.substr(0, pos);
    stored = pos == std::string_view::npos ? std::string_view{} : stored.substr(pos + 1);
    return pos != std::string_view::npos;
  };
  std::string_view prefix, iterText, saltHex;
  if (!next(prefix) || prefix != PBKDF2_PREFIX || !next(iterText) || !next(saltHex)) return false;
  int iterations = 0;
  for (char c : iterText) {
    // Checked before the multiplication: iterations is at most 100,000,000 here, so the next value
    // is at most 1,000,000,009 and fits a 32-bit int.
    if (c < '0' || c > '9' || iterations > 100'000'000) return false;
    iterations = iterations * 10 + (c - '0');
  }
  std::vector<unsigned char> salt, expected;
  // Empty iteration text leaves 0 and is refused here. The hash must be exactly HASH_BYTES long,
  // because the comparison below reads that many bytes from both buffers.
  if (iterations < 1 || !fromHex(saltHex, salt) || !fromHex(stored, expected) || expected.size() != HASH_BYTES)
    return false;
  std::vector<unsigned char> derived(HASH_BYTES);
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(derived.size()), derived.data()) != 1)
    throw std::runtime_error("key derivation failed");
  return CRYPTO_memcmp(derived.data(), expected.data(), HASH_BYTES) == 0;
}

// The number after `name` ("m=", "t=") in the parameters of an encoded hash:
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>".
std::optional<std::uint32_t> argon2Parameter(std::string_view stored, std::string_view name) {
  // The caller must have checked that stored starts with ARGON2_PREFIX; substr() throws on text
  // shorter than that.
  auto rest = stored.substr(ARGON2_PREFIX.size());
  auto version = rest.find('$');
  if (version == std::string_view::npos) return std::nullopt;
  auto params = rest.substr(version + 1);
  params = params.substr(0, params.find('$'));
  for (std::size_t start = 0; start < params.size();) {
    // The last parameter has no comma after it, so the end of the text stands in for one; start
    // then passes the end and the loop stops.
    auto comma = std::min(params.find(',', start), params.size());
    auto part = params.substr(start, comma - start);
    if (part.starts_with(name)) {
      std::uint32_t value = 0;
      auto [end, ec] = std::from_chars(part.data() + name.size(), part.data() + part.size(), value);
      // The number must fill the whole part: "m=19456" gives 19456, while "m=", "m=19x" and a
      // value too big for 32 bits give nothing.
      if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
      return value;
    }
    start = comma + 1;
  }
  return std::nullopt;
}

}  // namespace

// A counting semaphore: free_ is the number of derivations that may still start, and is touched
// only under mutex_. take() waits for a turn, runs the work without the lock and returns its
// result.
class SecretHasher::Turns {
 public:
  // At least one turn, since hardware_concurrency() may return 0 and take() would then wait
  // forever.
  explicit Turns(unsigned count) : free_(std::max(1u, count)) {}
  template <class Work>
  auto take(Work&& work) {
    {
      std::unique_lock lock(mutex_);
      freed_.wait(lock, [this] { return free_ > 0; });
      --free_;
    }
    // Gives the turn back in its destructor, so it returns even when the work throws; otherwise
    // each failure would lower the bound for good.
    struct Give {
      Turns* turns;
      ~Give() {
        {
          std::lock_guard lock(turns->mutex_);
          ++turns->free_;
        }
        turns->freed_.notify_one();
      }
    } give{this};
    return work();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  unsigned free_;
};

namespace {

// The processors this process may run on (a CPU set or container may allow fewer than the
// machine has).
unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace

SecretHasher::SecretHasher(HashCost cost) : cost_(cost), turns_(std::make_unique<Turns>(usableProcessors())) {}
// Defined here, where Turns is complete, as unique_ptr needs to delete it. A hasher that was moved
// from has no Turns and must not hash or verify.
SecretHasher::~SecretHasher() = default;
SecretHasher::SecretHasher(SecretHasher&&) noexcept = default;
SecretHasher& SecretHasher::operator=(SecretHasher&&) noexcept = default;

std::string SecretHasher::randomHex(std::size_t bytes) {
  auto buffer = randomBytes(bytes);
  return toHex(buffer.data(), buffer.size());
}

bool SecretHasher::constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Compares every byte whatever the earlier ones were, so the time does not show where the first
  // difference lies. It reads a.size() bytes from both, hence the length check first.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string SecretHasher::hash(std::string_view secret) const {
  auto salt = randomBytes(SALT_BYTES);
  return turns_->take([&] { return argon2Hash(secret, salt, cost_); });
}

bool SecretHasher::verify(std::string_view secret, std::string_view stored) const {
  if (stored.starts_with(ARGON2_PREFIX)) {
    // The library wants NUL-terminated text, which a string_view does not promise. It reads salt
    // and cost from that text, so hashes made at another cost still verify.
    const std::string encoded(stored);
    return turns_->take([&] { return argon2id_verify(encoded.c_str(), secret.data(), secret.size()) == ARGON2_OK; });
  }
  if (stored.starts_with(PBKDF2_PREFIX)) return turns_->take([&] { return verifyPbkdf2(secret, stored); });
  return false;
}

bool SecretHasher::isWeakerThanNew(std::string_view stored) const {
  if (!stored.starts_with(ARGON2_PREFIX)) return true;
  auto memory = argon2Parameter(stored, "m="), passes = argon2Parameter(stored, "t=");
  // Parameters that cannot be read count as weaker. At a cost of 19456 KiB and 2 passes,
  // "m=19456,t=1" is weaker, but "m=65536,t=2" is not.
  return !memory || !passes || *memory < cost_.memoryKiB || *passes < cost_.passes;
}

void SecretHasher::spendVerificationTime(std::string_view secret) const {
  // A fixed salt will do because the hash is thrown away; the derivation has the cost of a new
  // hash and waits for a turn like any other.
  const std::vector<unsigned char> salt(SALT_BYTES, 0);
  turns_->take([&] { return argon2Hash(secret, salt, cost_); });
}

}  // namespace vum::server
