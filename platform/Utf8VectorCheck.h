#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace Qerto::Framework::Managers {

// Whether a text is UTF-8, and how many of its bytes make no UTF-16 code unit of their own, 32
// bytes at a time with the 256-bit vector instructions of x86 processors that have them: for
// a save of megabytes that is mostly characters beyond ASCII, a byte-by-byte decoder is the
// larger part of writing it as a JSON string.
class Utf8VectorCheck {
 public:
  // False where the processor (or the build's target) has no such instructions.
  static bool available();
  // None when the text is not UTF-8 (overlong forms, surrogates, beyond U+10FFFF, stray or
  // missing continuation bytes); otherwise the continuation bytes less one per four-byte sequence.
  // Only where available().
  static std::optional<size_t> bytesBeyondUtf16Units(std::string_view text);
};

}  // namespace Qerto::Framework::Managers
