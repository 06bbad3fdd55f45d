#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::device {

// A decoded picture: 32-bit colour, rows from the top, four bytes (RGBA) per pixel, no mipmaps.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Largest picture decoded, in pixels: the pictures are icons. The size is read from the header
// and anything larger refused before a pixel buffer is allocated, since a few bytes can claim a
// picture of hundreds of megabytes.
inline constexpr int64_t MAX_DECODED_SIDE = 2048;
inline constexpr int64_t MAX_DECODED_PIXELS = MAX_DECODED_SIDE * MAX_DECODED_SIDE;

// Decodes PNG or JPEG bytes (told apart by their signature) into a picture of their own size.
// None when the bytes are neither, are damaged or describe a picture too large; `error` then
// says why.
std::optional<DecodedImage> decodeImage(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace engine::device
