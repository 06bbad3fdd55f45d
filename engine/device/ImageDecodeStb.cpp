/*
 * Implements the same decodeImage as the libpng and libjpeg decoder, here with stb_image, so a
 * build links only one of the two. It checks the signature, reads the size from the header,
 * applies the pixel limit, and then decodes and copies the pixels into the result.
 */
#include <cstring>

#include "engine/device/ImageDecode.h"

// The browser build decodes with stb_image instead of libpng and libjpeg; the packaged pictures
// of the window's backend are read with it as well.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace engine::device {

namespace {

bool looksLikePng(std::span<const uint8_t> b) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), signature, 8) == 0;
}

bool looksLikeJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

std::optional<DecodedImage> refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> decodeImage(std::span<const uint8_t> bytes, std::string* error) {
  const bool png = looksLikePng(bytes);
  if (!png && !looksLikeJpeg(bytes)) return refuse(error, "neither a PNG nor a JPEG picture");
  const std::string kind = png ? "PNG: " : "JPEG: ";
  // stb_image takes the length as an int; a size of 3000000000 is capped at 2147483647 rather than
  // turning negative.
  const int length = static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX));
  int width = 0, height = 0, channels = 0;
  // Reads only the header, so the size can be judged before pixels are allocated.
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
    return refuse(error, kind + stbi_failure_reason());
  if (width <= 0 || height <= 0 || int64_t(width) * height > MAX_DECODED_PIXELS)
    return refuse(error, "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels, over " + std::to_string(MAX_DECODED_PIXELS) + " (" +
                             std::to_string(MAX_DECODED_SIDE) + " x " + std::to_string(MAX_DECODED_SIDE) + ")");
  // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
  // count.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (!pixels) return refuse(error, kind + stbi_failure_reason());
  DecodedImage out;
  out.width = width;
  out.height = height;
  // The pixels belong to stb_image's allocator, so they are copied into the vector and then
  // released with its own function.
  out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
  stbi_image_free(pixels);
  return out;
}

}  // namespace engine::device
