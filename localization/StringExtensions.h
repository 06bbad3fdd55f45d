#pragma once

#include <optional>
#include <string>

namespace Qerto::Framework::Localization {

class StringExtensions {
 public:
  // Decodes the five XML entities once more, in this order: &apos; &quot; &gt; &lt; and last
  // &amp;, so "&amp;lt;" becomes "&lt;" and not "<". An absent or empty text comes back as it is.
  static std::string UnescapeXML(std::string s);
  static std::optional<std::string> UnescapeXML(std::optional<std::string> s);
};

}  // namespace Qerto::Framework::Localization
