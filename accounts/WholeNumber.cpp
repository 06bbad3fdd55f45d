/*
 * Reads a decimal whole number that fits an int, allowing blanks around it and one leading sign,
 * and gives nullopt for other text, so bad input stays distinct from 0.
 */
#include "accounts/WholeNumber.h"

#include <cstdint>
#include <limits>

namespace Qerto::Framework::UI {

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<int> ParseWholeNumber(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
    negative = text[begin] == '-';
    ++begin;
  }
  // Reached by empty text, blanks alone or a sign without digits.
  if (begin == end) return std::nullopt;
  int64_t value = 0;
  // The limit is on the magnitude, which may be one larger for negative numbers; widening comes
  // first because the negated minimum does not fit an int.
  const int64_t limit =
      negative ? -static_cast<int64_t>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value cannot outgrow int64_t however long the text is.
    if (value > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace Qerto::Framework::UI
