// The form encoder on arbitrary fields: the text holds only the characters a form body may carry
// as they are, and decoding it gives back exactly the fields in their order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "engine/net/HttpRequest.h"

namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

// Lowercase hex digits give -1 like any other character, so decode aborts on them: the encoder has
// to write its escapes in capitals.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(const std::string& text, size_t& at, char stop) {
  std::string out;
  while (at < text.size() && text[at] != stop && text[at] != '&') {
    char c = text[at++];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: for "%2F", at is 1 here and 1 + 2 > 3 is false, so
      // the escape is read as 2 * 16 + 15 = 47, a slash.
      if (at + 2 > text.size() || hex(text[at]) < 0 || hex(text[at + 1]) < 0) std::abort();
      out += static_cast<char>(hex(text[at]) * 16 + hex(text[at + 1]));
      at += 2;
    } else {
      if (!plain(c)) std::abort();
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  engine::net::Form form;
  while (in.remaining_bytes() > 0 && form.size() < 16)
    form.emplace_back(in.ConsumeRandomLengthString(64), in.ConsumeRandomLengthString(256));
  std::string text = engine::net::encodeForm(form);
  size_t at = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != '&') std::abort();
      ++at;
    }
    std::string name = decode(text, at, '=');
    // decode also ends at '&' or at the end of the text, so the '=' has to be checked by itself;
    // it is required even before an empty value.
    if (at >= text.size() || text[at] != '=') std::abort();
    ++at;
    std::string value = decode(text, at, '&');
    if (name != form[i].first || value != form[i].second) std::abort();
  }
  // Text left over after the last field is a failure, so an empty form has to encode to nothing.
  if (at != text.size()) std::abort();
  return 0;
}
