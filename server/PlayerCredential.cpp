/*
 * Makes a player's credential and derives the hash it is stored and looked up by.
 */
#include "server/PlayerCredential.h"

#include <openssl/sha.h>

#include "server/SecretHasher.h"

namespace vum::server::PlayerCredential {

std::string make() { return SecretHasher::randomHex(BYTES); }

std::string hashOf(std::string_view credential) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(credential.data()), credential.size(), digest);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (unsigned char b : digest) {
    // High half first: byte 0x3f gives '3' then 'f', so 32 digest bytes become 64 characters.
    out.push_back(HEX[b >> 4]);
    out.push_back(HEX[b & 15]);
  }
  return out;
}

}  // namespace vum::server::PlayerCredential
