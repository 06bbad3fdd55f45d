/*
 * Finds the picture files a request may name, builds the site's address as the client reaches it,
 * and draws the default pictures. An address from the catalog passes through expandSite with the
 * result of siteAddress, which takes the host from the request's header and the port from its
 * caller. The functions share no state.
 */
#include "server/SitePictures.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "server/TextFiles.h"

namespace vum::server {

namespace {

// No slash or backslash passes, so a name joined to the folder cannot step into another one. Two
// dots in a row are refused even inside a name, as in "a..png".
bool plainName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

bool endsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  // Only the text's characters are lowered, so the ending must be given in lower case. The cast
  // matters because tolower is undefined for negative char values.
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

bool hostNameChars(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
}

bool digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The host of a Host header ("name", "name:port", "[v6]" or "[v6]:port"), or empty.
std::string hostOf(std::string_view header) {
  std::string_view host, rest;
  if (header.starts_with('[')) {
    auto close = header.find(']');
    if (close == std::string_view::npos) return {};
    // The brackets stay on, since the host goes straight into a URL: "[::1]:80" gives "[::1]".
    host = header.substr(0, close + 1);
    rest = header.substr(close + 1);
    auto inside = host.substr(1, host.size() - 2);
    if (inside.empty() || !std::all_of(inside.begin(), inside.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        }))
      return {};
  } else {
    auto colon = header.find(':');
    host = header.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : header.substr(colon);
    if (!hostNameChars(host)) return {};
  }
  // The port is checked for form and then dropped. "name:80" gives "name", but "name:" and
  // "name:80x" give nothing.
  if (!rest.empty() && !(rest.front() == ':' && digits(rest.substr(1)))) return {};
  return std::string(host);
}

}  // namespace

std::optional<SitePicture> findSitePicture(const std::filesystem::path& folder, std::string_view name) {
  if (!plainName(name)) return std::nullopt;
  // The type comes from the name's ending alone; the contents are not read.
  const char* type = endsWithNoCase(name, ".png")                                    ? "image/png"
                     : endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg") ? "image/jpeg"
                                                                                     : nullptr;
  if (!type) return std::nullopt;
  auto file = folder / std::string(name);
  // With an error code, a failed lookup counts as no picture instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return SitePicture{file, type};
}

std::string siteAddress(std::string_view hostHeader, const std::string& fallbackHost, int sitePort) {
  std::string host = hostOf(hostHeader);
  if (host.empty()) {
    // A listener on every address is reached on loopback from this machine.
    host = fallbackHost.empty() || fallbackHost == "0.0.0.0" || fallbackHost == "::" ? "127.0.0.1" : fallbackHost;
    // A bare IPv6 fallback needs brackets to keep its colons apart from the port: "::1" becomes
    // "[::1]".
    if (host.find(':') != std::string::npos && !host.starts_with('[')) host = "[" + host + "]";
  }
  return "http://" + host + ":" + std::to_string(sitePort);
}

std::string expandSite(const std::string& address, const std::string& site) {
  if (!address.starts_with(SITE_PLACEHOLDER)) return address;
  return site + address.substr(SITE_PLACEHOLDER.size());
}

void writeDefaultPicture(const std::filesystem::path& file, int index) {
  // A disc of a light tint on a coloured ground, the colour chosen by the index.
  static constexpr std::array<std::array<std::uint8_t, 3>, 6> colours = {
      {{220, 60, 60}, {60, 110, 220}, {50, 170, 80}, {240, 150, 30}, {150, 70, 200}, {30, 170, 180}}};
  // Indexes past the last colour wrap round: 7 % 6 picks entry 1, the same ground as index 1.
  const auto& ground = colours[static_cast<std::size_t>(index) % colours.size()];
  const int size = DEFAULT_PICTURE_SIZE;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  // For a size of 64 the centre is 32 and the radius 21, which leaves a margin of ground on every
  // side.
  const int centre = size / 2, radius = size / 3;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      auto* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      bool inside = (x - centre) * (x - centre) + (y - centre) * (y - centre) <= radius * radius;
      // The disc is one quarter ground and three quarters white: a channel of 220 becomes (220 +
      // 765) / 4 = 246.
      for (int c = 0; c < 3; ++c) p[c] = inside ? static_cast<std::uint8_t>((ground[c] + 3 * 255) / 4) : ground[c];
      p[3] = 255;
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified interface expects a zeroed image with its version set before any call.
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t length = 0;
  // A null buffer makes this call only work out the length, which sizes the string for the second
  // call. The row stride of 0 means rows packed without gaps, as pixels holds them.
  if (!png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot encode a picture: ") + image.message);
  std::string bytes(length, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("cannot encode a picture: ") + image.message);
  // The second call sets length to the bytes it wrote, so anything beyond them is cut off.
  bytes.resize(length);
  writeTextFile(file, bytes);
}

}  // namespace vum::server
