/*
 * Decodes XML entities with one replacement pass per entity, each pass reading the result of the
 * one before.
 */
#include "localization/StringExtensions.h"

#include <string_view>

namespace Qerto::Framework::Localization {
namespace {

// Inserted text is not searched again within a pass: for "a&lt;b", "a" and "<" go out, start
// becomes 5 and the tail "b" follows.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (s.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  for (size_t at; (at = s.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(s, start, at - start);
    out.append(to);
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string StringExtensions::UnescapeXML(std::string s) {
  if (s.empty() || s.find('&') == std::string::npos) return s;
  replaceAll(s, "&apos;", "'");
  replaceAll(s, "&quot;", "\"");
  replaceAll(s, "&gt;", ">");
  replaceAll(s, "&lt;", "<");
  replaceAll(s, "&amp;", "&");
  return s;
}

std::optional<std::string> StringExtensions::UnescapeXML(std::optional<std::string> s) {
  if (!s) return s;
  // The dereferenced value is a std::string, so this picks the other overload.
  return UnescapeXML(std::move(*s));
}

}  // namespace Qerto::Framework::Localization
