/*
 * Decodes percent escapes with a write pointer that never passes the read pointer, so the text
 * shrinks in place without a second buffer.
 */
#include "server/UrlUnescape.h"

namespace vum::server {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::size_t unescapeUrlPart(char* text) {
  char* out = text;
  for (const char* in = text; *in;) {
    // Testing in[1] before in[2] keeps a trailing "%" or "%4" from reading past the terminator;
    // both are copied unchanged.
    if (*in == '%' && in[1] && in[2]) {
      int high = hexValue(in[1]);
      int low = high < 0 ? -1 : hexValue(in[2]);
      if (low >= 0 && (high | low) != 0) {
        *out++ = static_cast<char>(high * 16 + low);
        in += 3;
        continue;
      }
    }
    *out++ = *in++;
  }
  *out = '\0';
  return static_cast<std::size_t>(out - text);
}

}  // namespace vum::server
