#pragma once

#include <string>
#include <string_view>

namespace vum::server {

// The proof a client carries that it logged in as a player: 256 random bits as 64 hexadecimal
// characters. It is random enough that a plain SHA-256 of it, unsalted, is all the server needs
// to keep: there is nothing to guess from the hash, and it can be looked up directly.
namespace PlayerCredential {

inline constexpr std::size_t BYTES = 32;

std::string make();
// Lowercase hexadecimal SHA-256 of the text.
std::string hashOf(std::string_view credential);

}  // namespace PlayerCredential

}  // namespace vum::server
