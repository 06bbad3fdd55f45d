/*
 * Turns PNG or JPEG bytes into RGBA pixels with libpng and libjpeg. decodeImage picks the decoder
 * by the leading bytes; each decoder reads the header, refuses a picture over the pixel limit, and
 * only then allocates the output. Failures come back as an empty optional, with the reason passed
 * through fail. The JPEG path is split in two because libjpeg leaves by longjmp on an error, so
 * decodeJpeg owns the buffers that decodeJpegInto fills.
 */
#include "engine/device/ImageDecode.h"

// clang-format off
// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace engine::device {

namespace {

bool isPng(std::span<const uint8_t> b) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), signature, 8) == 0;
}

bool isJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

// The limit is on the area, not on each side: 4096 x 1024 is exactly 4194304 pixels and passes,
// 2049 x 2048 is refused. The 64-bit parameters keep the product from overflowing.
bool tooLarge(int64_t width, int64_t height) {
  return width <= 0 || height <= 0 || width * height > MAX_DECODED_PIXELS;
}

std::string sizeProblem(int64_t width, int64_t height) {
  return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels, over " +
         std::to_string(MAX_DECODED_PIXELS) + " (" + std::to_string(MAX_DECODED_SIDE) + " x " +
         std::to_string(MAX_DECODED_SIDE) + ")";
}

// Lets a decoder report and return in one statement; a caller that passed no error string just
// gets the empty result.
std::optional<DecodedImage> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader expects a zeroed struct with its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    // The message lives inside the image struct, so it is copied out before the struct is
    // released.
    std::string why = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return fail(error, why);
  }
  if (tooLarge(image.width, image.height)) {
    png_image_free(&image);
    return fail(error, "PNG: " + sizeProblem(image.width, image.height));
  }
  // Chosen before PNG_IMAGE_SIZE, which depends on it: at four bytes a pixel, 100 x 50 needs 20000
  // bytes. libpng converts other PNG layouts to this one.
  image.format = PNG_FORMAT_RGBA;
  DecodedImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string why = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return fail(error, why);
  }
  png_image_free(&image);
  return out;
}

// libjpeg reports errors through a callback that must not return; it jumps back here.
struct JpegErrors {
  // Must stay the first member: onJpegError casts the manager's address back to the whole
  // JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Replaces libjpeg's default, which prints warnings and traces to stderr.
void onJpegMessage(j_common_ptr, int) {}

// No object with a destructor may live between setjmp and longjmp here: the buffers are owned by
// the caller.
bool decodeJpegInto(std::span<const uint8_t> bytes, DecodedImage& out, std::vector<uint8_t>& row, JpegErrors& errors) {
  jpeg_decompress_struct info;
  // The handlers are in place before the decompressor is created, since creating it can already
  // report an error.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.emit_message = onJpegMessage;
  errors.message[0] = '\0';
  // Returns 0 when first called and 1 when onJpegError jumps back, with the text already in
  // errors.message.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Set after the header is read, which picks a default, and before decompression starts, which
  // fixes the choice. Greyscale files thus also arrive as three bytes a pixel.
  info.out_color_space = JCS_RGB;
  if (tooLarge(info.image_width, info.image_height)) {
    std::snprintf(errors.message, sizeof errors.message, "%s",
                  sizeProblem(info.image_width, info.image_height).c_str());
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    std::snprintf(errors.message, sizeof errors.message, "unexpected colour layout");
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  row.assign(static_cast<size_t>(out.width) * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const size_t y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    // In a picture 10 pixels wide, row 2 starts at byte 2 * 10 * 4 = 80.
    uint8_t* dst = out.rgba.data() + y * out.width * 4;
    for (int x = 0; x < out.width; ++x) {
      dst[x * 4 + 0] = row[x * 3 + 0];
      dst[x * 4 + 1] = row[x * 3 + 1];
      dst[x * 4 + 2] = row[x * 3 + 2];
      // JPEG carries no alpha, so each pixel is made opaque.
      dst[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<DecodedImage> decodeJpeg(std::span<const uint8_t> bytes, std::string* error) {
  DecodedImage out;
  std::vector<uint8_t> row;
  JpegErrors errors;
  if (!decodeJpegInto(bytes, out, row, errors)) return fail(error, std::string("JPEG: ") + errors.message);
  return out;
}

}  // namespace

std::optional<DecodedImage> decodeImage(std::span<const uint8_t> bytes, std::string* error) {
  if (isPng(bytes)) return decodePng(bytes, error);
  if (isJpeg(bytes)) return decodeJpeg(bytes, error);
  return fail(error, "neither a PNG nor a JPEG picture");
}

}  // namespace engine::device
