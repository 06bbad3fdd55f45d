/*
 * Builds form text by joining name=value pairs with "&", escaping names and values alike.
 */
#include <cctype>

#include "engine/net/HttpRequest.h"

namespace engine::net {

namespace {

void appendEncoded(std::string& out, const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  // The bytes must be unsigned: 0xC3 then gives hex digits 12 and 3, "%C3", where a negative char
  // would index outside the table.
  for (unsigned char c : text) {
    if ((std::isalnum(c) && c < 0x80) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
}

}  // namespace

std::string encodeForm(const Form& form) {
  std::string out;
  for (const auto& [name, value] : form) {
    if (!out.empty()) out += '&';
    appendEncoded(out, name);
    out += '=';
    appendEncoded(out, value);
  }
  return out;
}

}  // namespace engine::net
