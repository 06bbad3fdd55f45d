/*
 * Rasterizes SVG drawings with librsvg and cairo into straight-alpha RGBA pictures, and writes
 * them as PNG files. The atlas builder only collects items at first; its write step lays them out
 * once in units, then draws, copies and saves the page at each of the two scales. Failures come
 * back as an empty optional or false, and a failed write may leave earlier files of the atlas on
 * disk.
 */
#include "app/assets/VectorArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace app::assets {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Overwrites the pixels, alpha included, without blending. Bounds are not checked: `from` must lie
// wholly inside the page at (x0, y0).
void blit(Picture& page, const Picture& from, int x0, int y0) {
  for (int y = 0; y < from.height; ++y)
    std::copy_n(&from.rgba[static_cast<size_t>(y) * from.width * 4], static_cast<size_t>(from.width) * 4,
                &page.rgba[(static_cast<size_t>(y0 + y) * page.width + x0) * 4]);
}

}  // namespace

std::optional<Picture> rasterize(const std::filesystem::path& svg, double x, double y, double width, double height,
                                 double scale, bool fit) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
  if (!handle) {
    std::fprintf(stderr, "vumplay_assets: cannot read %s: %s\n", svg.c_str(), error ? error->message : "?");
    if (error) g_error_free(error);
    return std::nullopt;
  }
  gdouble docWidth = 0, docHeight = 0;
  // A drawing without an absolute size of its own is taken to be as large as the requested cell.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &docWidth, &docHeight)) {
    docWidth = width;
    docHeight = height;
  }
  const int w = static_cast<int>(std::lround(width * scale));
  const int h = static_cast<int>(std::lround(height * scale));
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  // Without `fit` the whole drawing is laid out at scale and shifted so the cell's corner lands on
  // pixel 0: for x = 480 at scale 2 it starts at -960. What lies outside the surface is clipped
  // away.
  const RsvgRectangle viewport = fit ? RsvgRectangle{0, 0, width * scale, height * scale}
                                     : RsvgRectangle{-x * scale, -y * scale, docWidth * scale, docHeight * scale};
  const bool drawn = rsvg_handle_render_document(handle, cr.get(), &viewport, &error);
  // Released before the result is checked, so the failure return needs no cleanup of its own.
  g_object_unref(handle);
  if (!drawn) {
    std::fprintf(stderr, "vumplay_assets: cannot draw %s: %s\n", svg.c_str(), error ? error->message : "?");
    if (error) g_error_free(error);
    return std::nullopt;
  }
  // Cairo must finish pending drawing before its pixels are read directly.
  cairo_surface_flush(surface.get());
  Picture p{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4)};
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Rows of the surface may be padded, so they are stepped by the stride and not by w * 4.
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      uint32_t px;
      // A pixel is one 32-bit number in native byte order with alpha in the top byte; reading it
      // whole lets the shifts below work on any machine.
      std::memcpy(&px, data + static_cast<size_t>(row) * stride + static_cast<size_t>(col) * 4, 4);
      const unsigned a = px >> 24;
      unsigned char* d = &p.rgba[(static_cast<size_t>(row) * w + col) * 4];
      // Cairo keeps colour premultiplied by alpha; PNG wants it straight, or every edge darkens.
      for (int c = 0; c < 3; ++c) {
        const unsigned v = (px >> (16 - 8 * c)) & 0xff;
        // Divides with rounding: a stored 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128.
        // Fully transparent pixels become 0, which also avoids dividing by zero.
        d[c] = static_cast<unsigned char>(a ? std::min(255u, (v * 255 + a / 2) / a) : 0);
      }
      d[3] = static_cast<unsigned char>(a);
    }
  return p;
}

bool writePng(const std::filesystem::path& file, const Picture& p) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "vumplay_assets: cannot write %s\n", file.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no handlers passed in, libpng reports an error in the calls below by jumping back here,
  // so the cleanup for all of them sits in this branch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::fprintf(stderr, "vumplay_assets: libpng failed on %s\n", file.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&p.rgba[static_cast<size_t>(y) * p.width * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may show up only here.
  return std::fclose(f) == 0;
}

void AtlasBuilder::add(std::string name, int width, int height, Source source) {
  items_.push_back({std::move(name), width, height, std::move(source)});
}

bool AtlasBuilder::write(const std::filesystem::path& folder, const std::string& atlasName) const {
  constexpr int kPage = 1024;
  // Sprites sit apart so the renderer's filtering never reaches a neighbour.
  constexpr int kGap = 4;
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = 0, y = 0, shelf = 0;
  for (const auto& it : items_) {
    // Starts a new shelf below the tallest sprite of the current one. Three sprites of 500 x 500
    // go to x = 0 and 504, then to x = 0, y = 504, because 1008 + 500 passes 1024. Order is kept
    // as added, and no sprite may be wider than kPage.
    if (x + it.width > kPage) {
      x = 0;
      y += shelf + kGap;
      shelf = 0;
    }
    places.push_back({x, y});
    x += it.width + kGap;
    shelf = std::max(shelf, it.height);
  }
  const int pageHeight = y + shelf;
  for (int scale : {1, 2}) {
    const std::string suffix = scale == 1 ? "" : "@2x";
    // Places are in units and are multiplied by the scale, so both pages share one layout and the
    // gap grows to 8 pixels at 2x. The page starts fully transparent.
    Picture page{kPage * scale, pageHeight * scale,
                 std::vector<unsigned char>(static_cast<size_t>(kPage) * pageHeight * scale * scale * 4, 0)};
    std::string table = "# size " + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    for (size_t i = 0; i < items_.size(); ++i) {
      const auto& it = items_[i];
      auto picture = rasterize(it.source.svg, it.source.x, it.source.y, it.width, it.height, scale, it.source.fit);
      if (!picture) return false;
      blit(page, *picture, places[i].x * scale, places[i].y * scale);
      // One row per sprite: name, x, y, width and height, in pixels of this page.
      table += it.name + " " + std::to_string(places[i].x * scale) + " " + std::to_string(places[i].y * scale) + " " +
               std::to_string(it.width * scale) + " " + std::to_string(it.height * scale) + "\n";
    }
    if (!writePng(folder / (atlasName + suffix + ".png"), page)) return false;
    FILE* f = std::fopen((folder / (atlasName + suffix + ".txt")).c_str(), "wb");
    if (!f) return false;
    std::fwrite(table.data(), 1, table.size(), f);
    if (std::fclose(f) != 0) return false;
  }
  return true;
}

}  // namespace app::assets
