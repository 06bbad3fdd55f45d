#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Qerto::Framework::Managers {

// A UTF-8 text as a JSON string, byte for byte as the record serializer writes it: a quote and a
// backslash escaped with a backslash, \b \t \n \f \r in their short forms, the other control
// characters as \u00 and two lowercase hex digits, everything else (also "/" and every character
// beyond ASCII) as it stands. Runs of bytes that need nothing go out as they stand and the others
// through a table, so that a save of megabytes costs little next to writing it to a file.
class JsonStringWriter {
 public:
  // Appends the quoted string to out and adds to beyondUtf16Units the bytes of it that make no
  // UTF-16 code unit of their own (all but the first byte of a sequence, less one for a sequence
  // outside the basic plane, which makes two). False, with out as it was, when the text is not
  // UTF-8 (an overlong form, a surrogate, beyond U+10FFFF, a sequence cut short or a stray byte),
  // which the serializer writes with replacement characters instead.
  static bool append(std::string& out, std::string_view text, size_t& beyondUtf16Units);
  // The same, decoding the UTF-8 byte by byte as it goes, without the vector instructions
  // append() checks a long text with first where the processor has them (Utf8VectorCheck).
  static bool appendPortably(std::string& out, std::string_view text, size_t& beyondUtf16Units);
};

}  // namespace Qerto::Framework::Managers
