/*
 * Splits a form body into name and value pairs and converts text to and from its percent encoding.
 * Parsing cuts at the separators first and decodes each piece afterwards, so an encoded "&" or "="
 * stays part of its value. Lookups scan the pairs in order of arrival, so the first of several
 * equal names wins.
 */
#include "server/FormFields.h"

#include <stdexcept>

namespace vum::server {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FormFields::decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // For "%41" this is 4 * 16 + 1 = 65, the letter A. The result isn't decoded again: "%2541"
      // gives "%41".
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      // A lone "%" is kept as it stands rather than dropping the rest of the value.
      out += c;
    }
  }
  return out;
}

std::string FormFields::encode(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Unsigned, so that a byte above 127 gives a valid index into the digits: 0xC3 becomes "%C3".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

FormFields FormFields::parse(std::string_view body) {
  FormFields form;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      std::string_view name = eq == std::string_view::npos ? pair : pair.substr(0, eq);
      // Only the first "=" separates, so "a=b=c" has the value "b=c"; a name without one gets an
      // empty value.
      std::string_view value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
      form.fields_.emplace_back(decode(name), decode(value));
    }
    // After the last pair this is one past the size, which ends the loop.
    start = end + 1;
  }
  return form;
}

std::optional<std::string> FormFields::get(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (n == name) return v;
  return std::nullopt;
}

// The reference points into this object and must not outlive it.
const std::string& FormFields::at(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (n == name) return v;
  throw std::out_of_range("no form field " + std::string(name));
}

}  // namespace vum::server
