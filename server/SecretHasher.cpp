#include "server/SecretHasher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace vum::server {

namespace {

constexpr std::string_view PREFIX = "pbkdf2-sha256";
constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t HASH_BYTES = 32;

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

std::vector<unsigned char> derive(std::string_view secret, const std::vector<unsigned char>& salt, int iterations) {
  std::vector<unsigned char> out(HASH_BYTES);
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    throw std::runtime_error("key derivation failed");
  return out;
}

}  // namespace

std::string SecretHasher::randomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
    throw std::runtime_error("no random bytes available");
  return toHex(buffer.data(), buffer.size());
}

bool SecretHasher::constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string SecretHasher::hash(std::string_view secret) const {
  std::vector<unsigned char> salt(SALT_BYTES);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("no random bytes available");
  auto derived = derive(secret, salt, iterations_);
  return std::string(PREFIX) + "$" + std::to_string(iterations_) + "$" + toHex(salt.data(), salt.size()) + "$" +
         toHex(derived.data(), derived.size());
}

bool SecretHasher::verify(std::string_view secret, std::string_view stored) {
  auto next = [&stored](std::string_view& part) {
    auto pos = stored.find('$');
    part = stored.substr(0, pos);
    stored = pos == std::string_view::npos ? std::string_view{} : stored.substr(pos + 1);
    return pos != std::string_view::npos;
  };
  std::string_view prefix, iterText, saltHex, hashHex;
  if (!next(prefix) || prefix != PREFIX || !next(iterText) || !next(saltHex)) return false;
  hashHex = stored;
  int iterations = 0;
  for (char c : iterText) {
    if (c < '0' || c > '9' || iterations > 100'000'000) return false;
    iterations = iterations * 10 + (c - '0');
  }
  std::vector<unsigned char> salt, expected;
  if (iterations < 1 || !fromHex(saltHex, salt) || !fromHex(hashHex, expected) || expected.size() != HASH_BYTES)
    return false;
  auto derived = derive(secret, salt, iterations);
  return CRYPTO_memcmp(derived.data(), expected.data(), HASH_BYTES) == 0;
}

void SecretHasher::spendVerificationTime(std::string_view secret) const {
  std::vector<unsigned char> salt(SALT_BYTES, 0);
  derive(secret, salt, iterations_);
}

}  // namespace vum::server
