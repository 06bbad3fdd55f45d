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
  std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + 20);
  std::vector<uint8_t> damagedPng = png;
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

TEST(ImageDecode, APictureClaimingHugeDimensionsIsRefusedBeforeAllocating) {
  auto jpeg = testing_support::jpegBytes(8, 8, {9, 9, 9, 255});
  // The start-of-frame segment (FF C0 len P H H W W) carries the dimensions.
  bool patched = false;
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      jpeg[i + 5] = 0xea, jpeg[i + 6] = 0x60;  // height 60000
      jpeg[i + 7] = 0xea, jpeg[i + 8] = 0x60;  // width 60000
      patched = true;
      break;
    }
  }
  ASSERT_TRUE(patched);
  std::string error;
  EXPECT_FALSE(decodeImage(jpeg, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
