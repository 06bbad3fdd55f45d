#include "platform/JsonStringWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/Utf8VectorCheck.h"

namespace Qerto::Framework::Managers {

namespace {

constexpr size_t WORD = sizeof(uint64_t);
constexpr uint64_t BYTES_01 = 0x0101010101010101ull;
constexpr uint64_t BYTES_7F = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t BYTES_80 = 0x8080808080808080ull;

uint64_t wordAt(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The top bit of every byte of the word equal to `byte`; no carry crosses from one byte to the next.
uint64_t bytesEqual(uint64_t word, unsigned char byte) {
  const uint64_t x = word ^ (BYTES_01 * byte);
  return ~(((x & BYTES_7F) + BYTES_7F) | x) & BYTES_80;
}

// The top bit of every byte below `bound` (at most 0x80).
uint64_t bytesBelow(uint64_t word, unsigned bound) {
  return ~(((word & BYTES_7F) + BYTES_01 * (0x80 - bound)) | word) & BYTES_80;
}

uint64_t escapedBytes(uint64_t word) { return bytesBelow(word, 0x20) | bytesEqual(word, '"') | bytesEqual(word, '\\'); }

// How many bytes have their top bit set, for a word of top bits: the multiplication gathers their
// sum in the highest byte (a processor without a population count instruction is a baseline one).
size_t count(uint64_t topBits) { return static_cast<size_t>(((topBits >> 7) * BYTES_01) >> 56); }

// The bytes of a word of UTF-8 that make no UTF-16 code unit of their own: the continuation bytes,
// less one for each lead of a four-byte sequence (which makes a surrogate pair). Summed over a
// text, not a word, as a sequence may end in the next.
size_t beyondUtf16(uint64_t word) {
  const uint64_t continuations = word & ~(word << 1) & BYTES_80;
  const uint64_t fourByteLeads = word & (word << 1) & (word << 2) & (word << 3) & BYTES_80;
  return count(continuations) - count(fourByteLeads);
}

// What each byte becomes in the string, as the bytes of a word lie in memory, so that every byte
// goes out by one copy of eight: up to six bytes of text and, last, its length. What lies beyond
// the text is written over by what follows.
constexpr unsigned shiftOfByte(size_t k) { return std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k; }
constexpr unsigned LENGTH_SHIFT = shiftOfByte(7);

constexpr uint64_t escapeWord(std::string_view text) {
  uint64_t word = uint64_t{text.size()} << LENGTH_SHIFT;
  for (size_t k = 0; k < text.size(); ++k) word |= uint64_t{static_cast<unsigned char>(text[k])} << shiftOfByte(k);
  return word;
}

constexpr std::array<uint64_t, 0x100> ESCAPES = [] {
  constexpr char HEX[] = "0123456789abcdef";
  constexpr std::string_view SHORT_FORMS = "\b\t\n\f\r\"\\";
  constexpr std::string_view LETTERS = "btnfr\"\\";
  std::array<uint64_t, 0x100> escapes{};
  for (size_t c = 0; c < escapes.size(); ++c) {
    if (const size_t form = SHORT_FORMS.find(static_cast<char>(c)); form != std::string_view::npos) {
      const char text[] = {'\\', LETTERS[form]};
      escapes[c] = escapeWord({text, 2});
    } else if (c < 0x20) {
      const char text[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
      escapes[c] = escapeWord({text, 6});
    } else {
      const char text[] = {static_cast<char>(c)};
      escapes[c] = escapeWord({text, 1});
    }
  }
  return escapes;
}();

// A UTF-8 decoder as a table of shifts: the row of a byte holds, at the bit offset of each state,
// the state that byte leads to: the row's load does not wait for the state, so a step waits only
// for a shift. The states
// (offsets) are: between characters, 1 to 3 continuation bytes to come, the second byte of E0,
// ED, F0 and F4 (each with a narrower range), and ill-formed, which every byte keeps.
enum Utf8State : unsigned {
  BETWEEN = 0,
  ONE_MORE = 6,
  TWO_MORE = 12,
  THREE_MORE = 18,
  AFTER_E0 = 24,
  AFTER_ED = 30,
  AFTER_F0 = 36,
  AFTER_F4 = 42,
  ILL_FORMED = 48,
};

constexpr std::array<uint64_t, 0x100> UTF8_STEPS = [] {
  std::array<uint64_t, 0x100> rows{};
  for (unsigned c = 0; c < rows.size(); ++c) {
    uint64_t& row = rows[c];
    const auto step = [&row](Utf8State from, Utf8State to) {
      row = (row & ~(uint64_t{63} << from)) | (uint64_t{to} << from);
    };
    for (Utf8State s : {BETWEEN, ONE_MORE, TWO_MORE, THREE_MORE, AFTER_E0, AFTER_ED, AFTER_F0, AFTER_F4, ILL_FORMED})
      step(s, ILL_FORMED);
    if (c < 0x80) {
      step(BETWEEN, BETWEEN);
    } else if (c < 0xC0) {
      step(ONE_MORE, BETWEEN);
      step(TWO_MORE, ONE_MORE);
      step(THREE_MORE, TWO_MORE);
      if (c >= 0xA0) step(AFTER_E0, ONE_MORE);
      if (c < 0xA0) step(AFTER_ED, ONE_MORE);
      if (c >= 0x90) step(AFTER_F0, TWO_MORE);
      if (c < 0x90) step(AFTER_F4, TWO_MORE);
    } else if (c >= 0xC2 && c <= 0xDF) {
      step(BETWEEN, ONE_MORE);
    } else if (c == 0xE0) {
      step(BETWEEN, AFTER_E0);
    } else if (c == 0xED) {
      step(BETWEEN, AFTER_ED);
    } else if (c >= 0xE1 && c <= 0xEF) {
      step(BETWEEN, TWO_MORE);
    } else if (c == 0xF0) {
      step(BETWEEN, AFTER_F0);
    } else if (c == 0xF4) {
      step(BETWEEN, AFTER_F4);
    } else if (c >= 0xF1 && c <= 0xF3) {
      step(BETWEEN, THREE_MORE);
    }
  }
  return rows;
}();

// The state is kept unmasked: only its low six bits count, and the shift takes no more.
uint64_t decode(uint64_t state, unsigned char c) { return UTF8_STEPS[c] >> (state & 63); }

uint64_t decodeEach(uint64_t state, const char* from, size_t bytes) {
  for (size_t k = 0; k < bytes; ++k) state = decode(state, static_cast<unsigned char>(from[k]));
  return state;
}

// One pass over a text's bytes to the buffer: through the decoder, with the bytes that make no
// UTF-16 code unit of their own counted, unless the text was checked and counted before.
struct Pass {
  // A text checked (and counted) before is not decoded again.
  bool checked = false;
  uint64_t state = BETWEEN;
  size_t beyondUtf16Units = 0;

  char* escape(char* to, const char* from, size_t bytes) {
    return checked ? escape<false>(to, from, bytes) : escape<true>(to, from, bytes);
  }

  // Each byte's escape, or itself. The state is a local: a copy through a char pointer may write
  // anything, so a member would go to memory and back at every byte.
  template <bool Decode>
  char* escape(char* to, const char* from, size_t bytes) {
    uint64_t s = state;
#pragma GCC unroll 8
    for (size_t k = 0; k < bytes; ++k) {
      const auto c = static_cast<unsigned char>(from[k]);
      const uint64_t escape = ESCAPES[c];
      std::memcpy(to, &escape, WORD);
      to += (escape >> LENGTH_SHIFT) & 0xFF;
      if constexpr (Decode) s = decode(s, c);
    }
    state = s;
    return to;
  }

  void count(const char* from, size_t words) {
    if (checked) return;
    for (size_t w = 0; w < words; ++w) beyondUtf16Units += beyondUtf16(wordAt(from + WORD * w));
  }

  // Whole words that need no escape, only decoded (and not even that while they are ASCII).
  void decodeWords(const char* from, size_t words) {
    if (checked) return;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t word = wordAt(from + WORD * w);
      if (((word & BYTES_80) | (state & 63)) == 0) continue;
      state = decodeEach(state, from + WORD * w, WORD);
      beyondUtf16Units += beyondUtf16(word);
    }
  }

  bool wellFormed() const { return (state & 63) == BETWEEN; }
};

// Blocks of eight words go through the table when one of them holds a byte to escape (one guess
// of the branch per block, not per word) and are copied whole when none does; pieces of many
// blocks are written to a buffer of the longest they can make, and the string grows by a copy of
// the piece.
constexpr size_t BLOCK = 8 * WORD;
constexpr size_t PIECE = 16 * BLOCK;

bool appendWith(std::string& out, std::string_view text, size_t& beyondUtf16Units, bool vectorCheck) {
  const char* const from = text.data();
  const size_t size = text.size();
  Pass pass;
  // Texts of a few words are not worth a pass of their own.
  size_t i = 0;
  if (vectorCheck && size >= PIECE) {
    const std::optional<Utf8VectorCheck::Checked> checked = Utf8VectorCheck::check(text);
    if (!checked) return false;
    pass.checked = true;
    pass.beyondUtf16Units = checked->bytesBeyondUtf16Units;
    i = checked->firstToEscape;
  } else {
    while (size - i >= WORD && escapedBytes(wordAt(from + i)) == 0) i += WORD;
    pass.decodeWords(from, i / WORD);
  }
  const size_t start = out.size();
  out.reserve(start + size + 2);
  out += '"';
  // Up to the first escape the text goes out as it stands, in one copy.
  out.append(from, i);

  char buffer[6 * PIECE + WORD];
  bool restReserved = false;
  bool dense = false;
  while (i < size) {
    const size_t pieceStart = i;
    char* to = buffer;
    for (const size_t end = std::min(size, i + PIECE); i < end;) {
      if (end - i < BLOCK) {
        // The last bytes, padded with a letter that makes no code unit beyond itself.
        char last[BLOCK];
        std::memset(last, 'a', BLOCK);
        std::memcpy(last, from + i, end - i);
        pass.count(last, BLOCK / WORD);
        to = pass.escape(to, from + i, end - i);
        i = end;
        break;
      }
      // Once a block had escapes the next is taken to have them too, unlooked at, until one does not.
      uint64_t escaped = dense;
      if (!dense)
        for (size_t k = 0; k < BLOCK; k += WORD) escaped |= escapedBytes(wordAt(from + i + k));
      if (escaped != 0) {
        pass.count(from + i, BLOCK / WORD);
        char* const blockStart = to;
        to = pass.escape(to, from + i, BLOCK);
        dense = to - blockStart != BLOCK;
      } else {
        std::memcpy(to, from + i, BLOCK);
        to += BLOCK;
        pass.decodeWords(from + i, BLOCK / WORD);
      }
      i += BLOCK;
    }
    const auto written = static_cast<size_t>(to - buffer);
    out.append(buffer, written);
    // The rest at the rate of the first piece, and a sixteenth more: a text of many escapes moves
    // the string once, early, rather than when it is nearly written.
    if (!restReserved && i < size) {
      const size_t rest = size - i;
      out.reserve(out.size() + rest * written / (i - pieceStart) + rest / 16 + 2 * WORD);
      restReserved = true;
    }
  }
  if (!pass.wellFormed()) {
    out.resize(start);
    return false;
  }
  out += '"';
  beyondUtf16Units += pass.beyondUtf16Units;
  return true;
}

}  // namespace

bool JsonStringWriter::append(std::string& out, std::string_view text, size_t& beyondUtf16Units) {
  return appendWith(out, text, beyondUtf16Units, Utf8VectorCheck::available());
}

bool JsonStringWriter::appendPortably(std::string& out, std::string_view text, size_t& beyondUtf16Units) {
  return appendWith(out, text, beyondUtf16Units, false);
}

}  // namespace Qerto::Framework::Managers
