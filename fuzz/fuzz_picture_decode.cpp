// The picture decoder on arbitrary bytes, as a recommendation's picture address may answer: it
// gives a picture whose buffer matches its size within the icon limit, or none with a reason.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/device/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto image = engine::device::decodeImage(std::span<const uint8_t>(data, size), &error);
  if (!image) {
    if (error.empty()) std::abort();
    return 0;
  }
  const int64_t pixels = int64_t{image->width} * image->height;
  if (image->width <= 0 || image->height <= 0 || pixels > engine::device::MAX_DECODED_PIXELS) std::abort();
  if (image->rgba.size() != static_cast<size_t>(pixels) * 4) std::abort();
  return 0;
}
