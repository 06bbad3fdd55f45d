#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace Qerto::Framework::Managers {

// Whether a text is UTF-8, how many of its bytes make no UTF-16 code unit of their own and where
// the first byte a JSON string escapes is, 32 bytes at a time with the 256-bit vector
// instructions of x86 processors that have them: for a save of megabytes, a byte-by-byte decoder
// is the larger part of writing it as a JSON string.
class Utf8VectorCheck {
 public:
  struct Checked {
    // The continuation bytes, less one for each lead of a four-byte sequence (a surrogate pair).
    size_t bytesBeyondUtf16Units;
    // The offset of the first control character, quote or backslash; the size when there is none.
    size_t firstToEscape;
  };

  // False where the processor (or the build's target) has no such instructions.
  static bool available();
  // None when the text is not UTF-8 (an overlong form, a surrogate, beyond U+10FFFF, a stray or
  // missing continuation byte). Only where available().
  static std::optional<Checked> check(std::string_view text);
};

}  // namespace Qerto::Framework::Managers
