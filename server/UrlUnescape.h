#pragma once

#include <cstddef>

namespace vum::server {

// Decodes the "%XX" escapes of a request's path or query part in place and returns its new
// length. "%00" stays as it is: the decoded text is handed on as a C string, where a NUL would cut
// it short ("/images/2.png%00.txt" would be read as "/images/2.png").
std::size_t unescapeUrlPart(char* text);

}  // namespace vum::server
