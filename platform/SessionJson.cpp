#include "platform/SessionJson.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/JsonStringWriter.h"

namespace Qerto::Framework::Managers {

namespace {

using Text = VumAppTypes::Text;

constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;
constexpr uint64_t TOP_BITS = 0x8080808080808080ull;

uint64_t eightBytes(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Nonzero when one of the eight bytes needs a look of its own inside a JSON string: a control
// character, a quote, a backslash or a byte of a multi-byte sequence. Most save texts are long
// runs of none of these, passed over eight bytes at a time.
uint64_t needsALook(uint64_t word) {
  const uint64_t control = (word - EVERY_BYTE * 0x20) & ~word;
  const uint64_t quotes = word ^ (EVERY_BYTE * '"');
  const uint64_t backslashes = word ^ (EVERY_BYTE * '\\');
  return (word | control | ((quotes - EVERY_BYTE) & ~quotes) | ((backslashes - EVERY_BYTE) & ~backslashes)) & TOP_BITS;
}

// Bytes of the well-formed UTF-8 sequence starting at `at` (a byte of 0x80 or more); 0 for an
// ill-formed one (an overlong form, a surrogate, beyond U+10FFFF, cut short), which neither the
// JSON reader nor its writer pass through.
size_t sequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
  return length;
}

bool appendText(std::string& out, const Text& text, size_t& beyondUtf16Units) {
  if (!text) {
    out += "null";
    return true;
  }
  return JsonStringWriter::append(out, *text, beyondUtf16Units);
}

// A part of a cache text read as write() makes it, character for character. A check that fails
// where the part ends may only lack the text that follows: cut() tells.
class WrittenText {
 public:
  explicit WrittenText(std::string_view text) : text_(text) {}

  size_t at() const { return at_; }
  bool cut() const { return cut_; }
  std::string_view since(size_t start) const { return text_.substr(start, at_ - start); }

  bool literal(std::string_view part) {
    const std::string_view here = text_.substr(at_, part.size());
    if (here != part) {
      cut_ = cut_ || (here.size() < part.size() && part.substr(0, here.size()) == here);
      return false;
    }
    at_ += part.size();
    return true;
  }

  bool session() {
    return literal("{\"player_id\":") && text() && literal(",\"game_id\":") && integer() &&
           literal(",\"game_info\":") && textList() && literal(",\"game_data\":") && text() &&
           literal(",\"date_start\":") && text() && literal(",\"date_end\":") && text() &&
           literal(",\"user_agent\":") && text() && literal("}");
  }

 private:
  bool text() { return literal("null") || string(); }

  bool textList() {
    if (literal("null") || literal("[]")) return true;
    if (!literal("[")) return false;
    do {
      if (!string()) return false;
    } while (literal(","));
    return literal("]");
  }

  // An int as the writer gives it: no sign but a minus, no leading zero, not "-0".
  bool integer() {
    const size_t start = at_;
    if (literal("-") && literal("0")) return false;
    if (literal("0")) return true;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == text_.size()) return cutHere();
    const std::string_view digits = since(start);
    if (digits.empty() || digits == "-" || digits.size() > 11) return false;
    int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
  }

  // A string with only the escapes the writer makes, in the form it makes them.
  bool string() {
    if (!literal("\"")) return false;
    while (at_ < text_.size()) {
      if (text_.size() - at_ >= 8 && !needsALook(eightBytes(text_.data() + at_))) {
        at_ += 8;
        continue;
      }
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const size_t length = sequenceLength(text_, at_);
        if (length == 0) return text_.size() - at_ < 4 ? cutHere() : false;
        at_ += length;
      } else if (c == '\\') {
        if (!escape()) return false;
      } else {
        ++at_;
      }
    }
    return cutHere();
  }

  bool escape() {
    const std::string_view rest = text_.substr(at_ + 1);
    if (rest.empty()) return cutHere();
    if (std::string_view("\"\\bfnrt").find(rest[0]) != std::string_view::npos) {
      at_ += 2;
      return true;
    }
    if (rest.size() < 5) return cutHere();
    if (rest.substr(0, 3) != "u00") return false;
    const char high = rest[3];
    const char low = rest[4];
    const bool lowIsHex = (low >= '0' && low <= '9') || (low >= 'a' && low <= 'f');
    if ((high != '0' && high != '1') || !lowIsHex) return false;
    const int code = (high - '0') * 16 + (low <= '9' ? low - '0' : low - 'a' + 10);
    if (code == '\b' || code == '\t' || code == '\n' || code == '\f' || code == '\r') return false;
    at_ += 6;
    return true;
  }

  bool cutHere() {
    cut_ = true;
    return false;
  }

  std::string_view text_;
  size_t at_ = 0;
  bool cut_ = false;
};

}  // namespace

std::optional<SessionJson::Written> SessionJson::write(const VumAppTypes::GameSessionData& session) {
  size_t bytes = 160;
  for (const Text* text :
       {&session.player_id, &session.game_data, &session.date_start, &session.date_end, &session.user_agent})
    bytes += *text ? (*text)->size() : 0;
  std::string out;
  out.reserve(bytes);
  size_t beyondUtf16Units = 0;
  out += "{\"player_id\":";
  if (!appendText(out, session.player_id, beyondUtf16Units)) return std::nullopt;
  out += ",\"game_id\":";
  out += std::to_string(session.game_id);
  out += ",\"game_info\":";
  if (!session.game_info) {
    out += "null";
  } else {
    out += '[';
    for (size_t k = 0; k < session.game_info->size(); ++k) {
      if (k > 0) out += ',';
      if (!JsonStringWriter::append(out, (*session.game_info)[k], beyondUtf16Units)) return std::nullopt;
    }
    out += ']';
  }
  const std::pair<const char*, const Text*> rest[] = {{",\"game_data\":", &session.game_data},
                                                      {",\"date_start\":", &session.date_start},
                                                      {",\"date_end\":", &session.date_end},
                                                      {",\"user_agent\":", &session.user_agent}};
  for (const auto& [key, text] : rest) {
    out += key;
    if (!appendText(out, *text, beyondUtf16Units)) return std::nullopt;
  }
  out += '}';
  const size_t units = out.size() - beyondUtf16Units;
  return Written{std::move(out), units};
}

bool SessionJson::readWritten(std::string_view text, const std::function<void(std::string_view)>& onSession) {
  WrittenReader reader(onSession);
  return reader.add(text) && reader.finish();
}

SessionJson::WrittenReader::WrittenReader(std::function<void(std::string_view)> onSession)
    : onSession_(std::move(onSession)) {}

bool SessionJson::WrittenReader::add(std::string_view piece) {
  if (failed_) return false;
  pending_ += piece;
  return pending_.size() < retryAt_ || advance(false);
}

bool SessionJson::WrittenReader::finish() { return !failed_ && advance(true) && expect_ == Expect::Nothing; }

bool SessionJson::WrittenReader::advance(bool last) {
  size_t done = 0;
  for (;;) {
    WrittenText text(std::string_view(pending_).substr(done));
    bool ok = false;
    switch (expect_) {
      case Expect::Start:
        ok = text.literal("{\"game_sessions\":[");
        if (ok) expect_ = Expect::FirstSession;
        break;
      case Expect::FirstSession:
      case Expect::NextSession:
        if (text.literal("]}")) {
          ok = true;
          expect_ = Expect::Nothing;
          break;
        }
        if (expect_ == Expect::NextSession && !text.literal(",")) break;
        if (const size_t start = text.at(); text.session()) {
          ok = true;
          expect_ = Expect::NextSession;
          onSession_(text.since(start));
        }
        break;
      case Expect::Nothing:
        if (done < pending_.size()) return fail();
        pending_.clear();
        return true;
    }
    if (!ok) {
      if (last || !text.cut()) return fail();
      pending_.erase(0, done);
      // A session cut by the piece is read again from its start once there is twice as much
      // text, so that small pieces do not read a large session over and over.
      retryAt_ = 2 * pending_.size();
      return true;
    }
    done += text.at();
  }
}

bool SessionJson::WrittenReader::fail() {
  failed_ = true;
  pending_.clear();
  return false;
}

size_t SessionJson::utf16Units(std::string_view utf8) {
  size_t units = 0;
  size_t i = 0;
  for (; utf8.size() - i >= 8; i += 8) {
    const uint64_t word = eightBytes(utf8.data() + i);
    if ((word & TOP_BITS) == 0) {
      units += 8;
      continue;
    }
    const uint64_t continuations = word & ~(word << 1) & TOP_BITS;
    const uint64_t fourByteLeads = word & (word << 1) & (word << 2) & (word << 3) & TOP_BITS;
    units += 8 - static_cast<size_t>(std::popcount(continuations)) + static_cast<size_t>(std::popcount(fourByteLeads));
  }
  for (; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

}  // namespace Qerto::Framework::Managers
