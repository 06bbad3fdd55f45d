/*
 * Checks decodeImage on PNG and JPEG bytes built in memory. Whole pictures must come back as four
 * bytes per pixel in RGBA order at their own size, and broken input must give no picture plus a
 * reason. Small pictures whose headers are rewritten to claim a larger size show that the 2048 x
 * 2048 limit is read from the header. Both claiming helpers patch the size through putBigEndian,
 * and the PNG one then renews its checksum through crc32Of.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/device/ImageDecode.h"
#include "tests/support/TestPictures.h"

namespace {

using engine::device::decodeImage;
using testing_support::Rgba;

TEST(ImageDecode, PngAndJpegGiveAPictureOfTheirOwnSizeAndColour) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Rgba expected;
    // Allowed drift per colour channel: JPEG is lossy, PNG must match exactly. Alpha gets no
    // tolerance in either case.
    int tolerance;
  } cases[] = {
      {"png", testing_support::pngBytes(5, 3, {200, 40, 10, 128}), {200, 40, 10, 128}, 0},
      {"jpeg", testing_support::jpegBytes(17, 9, {30, 120, 220, 255}), {30, 120, 220, 255}, 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto image = decodeImage(c.bytes, &error);
    ASSERT_TRUE(image) << error;
    const int w = c.name == std::string("png") ? 5 : 17;
    const int h = c.name == std::string("png") ? 3 : 9;
    EXPECT_EQ(image->width, w);
    EXPECT_EQ(image->height, h);
    // Fatal on mismatch, because the loop below reads four bytes at a time and relies on this
    // length: 5 x 3 x 4 = 60 for the PNG.
    ASSERT_EQ(image->rgba.size(), static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < image->rgba.size(); i += 4) {
      EXPECT_NEAR(image->rgba[i], c.expected.r, c.tolerance);
      EXPECT_NEAR(image->rgba[i + 1], c.expected.g, c.tolerance);
      EXPECT_NEAR(image->rgba[i + 2], c.expected.b, c.tolerance);
      EXPECT_EQ(image->rgba[i + 3], c.expected.a);
    }
  }
}

TEST(ImageDecode, BytesThatAreNoPictureGiveNoneWithAReason) {
  auto png = testing_support::pngBytes(4, 4, {1, 2, 3, 255});
  auto jpeg = testing_support::jpegBytes(16, 16, {1, 2, 3, 255});
  // 20 bytes end right after the width field of IHDR, so the header itself is incomplete.
  std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + 20);
  std::vector<uint8_t> damagedPng = png;
  // Signature and IHDR fill the first 33 bytes and stay intact, so the header still reads well and
  // the damage is met only behind it.
  for (size_t i = 40; i < damagedPng.size(); ++i) damagedPng[i] ^= 0x5a;
  std::vector<uint8_t> jpegHeadOnly(jpeg.begin(), jpeg.begin() + 4);
  std::string html = "<html><body>not found</body></html>";

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"html", std::vector<uint8_t>(html.begin(), html.end())},
      {"truncated png", truncatedPng},
      {"damaged png", damagedPng},
      {"jpeg signature only", jpegHeadOnly},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(decodeImage(c.bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

// The same picture claiming another size in its header: IHDR of a PNG (its CRC made to match),
// the start-of-frame segment of a baseline JPEG.
uint32_t crc32Of(const uint8_t* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The mask is all ones when the low bit is set (0 - 1 wraps to 0xffffffff) and zero otherwise,
    // so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first: 8000 (0x1f40) with length 2 becomes 1f 40. The vector must already
// reach at + length, as nothing is grown here.
void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int length) {
  for (int i = 0; i < length; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * (length - 1 - i)));
}

std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
  auto png = testing_support::pngBytes(1, 1, {9, 9, 9, 255});
  // Signature (8), then the IHDR chunk: length (4), type (4), width, height, ..., CRC at 29.
  putBigEndian(png, 16, width, 4);
  putBigEndian(png, 20, height, 4);
  // Has to follow both size writes. The CRC covers type and data but not the length field: 4 + 13
  // = 17 bytes from offset 12, ending where the CRC starts at 29.
  putBigEndian(png, 29, crc32Of(png.data() + 12, 17), 4);
  return png;
}

std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
  auto jpeg = testing_support::jpegBytes(8, 8, {9, 9, 9, 255});
  // FF C0, length (2), precision (1), height (2), width (2).
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      putBigEndian(jpeg, i + 5, height, 2);
      putBigEndian(jpeg, i + 7, width, 2);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no start-of-frame segment";
  return jpeg;
}

// The 2049 cases exceed the limit by one in width and in height separately, so each side has to be
// checked.
TEST(ImageDecode, PicturesLargerThanAnIconAreRefusedFromTheirHeader) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"png 8000 x 8000", pngClaiming(8000, 8000)},       {"png 2049 x 2048", pngClaiming(2049, 2048)},
      {"jpeg 8000 x 8000", jpegClaiming(8000, 8000)},     {"jpeg 2048 x 2049", jpegClaiming(2048, 2049)},
      {"jpeg 60000 x 60000", jpegClaiming(60000, 60000)},
  };
  EXPECT_LT(cases[0].bytes.size(), 100u);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(decodeImage(c.bytes, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_NE(error.find("2048 x 2048"), std::string::npos) << error;
  }
}

// The limit is inclusive.
TEST(ImageDecode, APictureAtTheLimitDecodes) {
  auto image = decodeImage(testing_support::pngBytes(2048, 2048, {1, 2, 3, 255}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2048);
  EXPECT_EQ(image->rgba.size(), size_t{2048} * 2048 * 4);
}

}  // namespace
