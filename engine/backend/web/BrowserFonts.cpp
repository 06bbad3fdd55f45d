/*
 * Provides the SDL_ttf functions on top of stb_truetype. Opening a font loads its file, or shares
 * the bytes another open size already holds, and converts the face's metrics to pixels. Measuring
 * and rendering both decode the text with codePoints() and place it with layOut(), so they agree
 * on advances and kerning. Rendering collects glyph coverage in one buffer and then writes it as
 * the alpha of a surface filled with the text colour. Failures are reported through SDL's error
 * text.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "SDL_ttf.h"

namespace {

// A face file's bytes, shared by the sizes opened from it; stb_truetype reads them in place.
struct FaceData {
  // Must not be changed or resized once info is initialised, because stb_truetype keeps a pointer
  // into it.
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

// Faces by file path. The weak pointers let a file's bytes go when the last font using them
// closes; the expired entry stays and the next open reads the file again.
std::map<std::string, std::weak_ptr<FaceData>>& openFaces() {
  static std::map<std::string, std::weak_ptr<FaceData>> faces;
  return faces;
}

int initCount = 0;

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<int> codePoints(const char* text) {
  std::vector<int> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // The lead byte gives the number of continuation bytes, each adding six bits. For C3 A9, c
    // starts as 3 with one byte to follow, and (3 << 6) | 0x29 gives U+00E9.
    int c = *p, extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xe0) == 0xc0) {
      c &= 0x1f, extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
      c &= 0x0f, extra = 2;
    } else if ((c & 0xf8) == 0xf0) {
      c &= 0x07, extra = 3;
    } else {
      out.push_back(0xfffd);
      ++p;
      continue;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // The byte that breaks the sequence is not consumed and is decoded next as a lead byte: E2
      // 41 gives U+FFFD, then A. The terminating zero fails this test too, so a cut-off sequence
      // does not read past the end.
      if ((*p & 0xc0) != 0x80) {
        c = 0xfffd;
        break;
      }
      c = (c << 6) | (*p & 0x3f);
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

struct TTF_Font {
  std::shared_ptr<FaceData> face;
  float scale = 1;
  int ascent = 0;
  // Negative for a face that reaches below the baseline, so a line's height is ascent - descent.
  int descent = 0;
  int lineSkip = 0;
  int style = TTF_STYLE_NORMAL;
};

int TTF_Init(void) {
  ++initCount;
  return 0;
}

int TTF_WasInit(void) { return initCount; }

void TTF_Quit(void) {
  if (initCount > 0) --initCount;
}

// TTF errors are stored with SDL_SetError, so SDL's text is the one to return.
const char* TTF_GetError(void) { return SDL_GetError(); }

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
  auto& weak = openFaces()[file];
  std::shared_ptr<FaceData> face = weak.lock();
  if (!face) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      SDL_SetError("Couldn't open %s", file);
      return nullptr;
    }
    face = std::make_shared<FaceData>();
    face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!stbtt_InitFont(&face->info, face->bytes.data(), stbtt_GetFontOffsetForIndex(face->bytes.data(), 0))) {
      SDL_SetError("%s is not a TrueType font", file);
      return nullptr;
    }
    // Shared only after the face parsed, so a file that failed is tried afresh at the next open.
    weak = face;
  }
  auto* font = new TTF_Font;
  font->face = face;
  // One point is one pixel of the em square. With 2048 units per em and size 32 the scale is 1/64:
  // an ascent of 1900 becomes 29.7, rounded up to 30, and a descent of -500 becomes -7.8, rounded
  // down to -8, a height of 38.
  font->scale = stbtt_ScaleForMappingEmToPixels(&face->info, float(ptsize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  font->ascent = int(std::ceil(ascent * font->scale));
  font->descent = int(std::floor(descent * font->scale));
  font->lineSkip = int(std::ceil((ascent - descent + gap) * font->scale));
  return font;
}

void TTF_CloseFont(TTF_Font* font) { delete font; }

void TTF_SetFontStyle(TTF_Font* font, int style) { font->style = style; }

int TTF_FontAscent(const TTF_Font* font) { return font->ascent; }

int TTF_FontLineSkip(const TTF_Font* font) { return font->lineSkip; }

namespace {

// Pen positions of each glyph and the text's width, kerning included.
int layOut(const TTF_Font* font, const std::vector<int>& text, std::vector<float>* pens) {
  const auto& info = font->face->info;
  float x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Pens stay fractional, so rounding does not build up along the line. Callers that need just
    // the width pass null.
    if (pens) pens->push_back(x);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, text[i], &advance, &bearing);
    x += advance * font->scale;
    if (i + 1 < text.size()) x += stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]) * font->scale;
  }
  // Bold text is drawn twice, one pixel apart, which widens the whole line by one pixel rather
  // than each glyph.
  const int emboldening = (font->style & TTF_STYLE_BOLD) ? 1 : 0;
  return int(std::ceil(x)) + emboldening;
}

}  // namespace

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) {
  if (w) *w = layOut(font, codePoints(text), nullptr);
  if (h) *h = font->ascent - font->descent;
  return 0;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color color) {
  const auto points = codePoints(text);
  std::vector<float> pens;
  const int height = font->ascent - font->descent;
  const bool italic = font->style & TTF_STYLE_ITALIC;
  // Slanted glyphs lean right by a fifth of their height above the baseline.
  const int slant = italic ? int(std::ceil(font->ascent * 0.2f)) : 0;
  // This call also fills pens for the loop below. Empty text still gets a surface one pixel wide.
  const int width = std::max(1, layOut(font, points, &pens) + slant);
  std::vector<unsigned char> coverage(size_t(width) * size_t(height), 0);
  const auto& info = font->face->info;
  for (size_t i = 0; i < points.size(); ++i) {
    // The pen's fraction goes to the rasteriser and its whole part to the column: a pen at 10.4
    // draws at column 10 with the shape shifted by 0.4.
    const float shift = pens[i] - std::floor(pens[i]);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&info, points[i], font->scale, font->scale, shift, 0, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // Spaces and other glyphs without an outline have an empty box; their advance is already in
    // the pens.
    if (gw <= 0 || gh <= 0) continue;
    std::vector<unsigned char> glyph(size_t(gw) * size_t(gh));
    stbtt_MakeCodepointBitmapSubpixel(&info, glyph.data(), gw, gh, gw, font->scale, font->scale, shift, 0, points[i]);
    const int left = int(std::floor(pens[i])) + x0;
    // The box is relative to the baseline with y running down: with an ascent of 30, a y0 of -22
    // starts the glyph at row 8.
    const int top = font->ascent + y0;
    for (int y = 0; y < gh; ++y) {
      const int row = top + y;
      if (row < 0 || row >= height) continue;
      // With an ascent of 30, row 0 moves 6 pixels right, the baseline row stays put and row 35
      // moves 1 pixel left.
      const int lean = italic ? int(std::lround((font->ascent - row) * 0.2f)) : 0;
      for (int x = 0; x < gw; ++x) {
        const unsigned char value = glyph[size_t(y) * gw + x];
        for (int bold = 0; bold <= ((font->style & TTF_STYLE_BOLD) ? 1 : 0); ++bold) {
          const int column = left + x + bold + lean;
          if (column < 0 || column >= width) continue;
          auto& cell = coverage[size_t(row) * width + column];
          // Taking the maximum keeps overlapping glyphs and the bold copy from overflowing a byte
          // or wiping each other out.
          cell = std::max(cell, value);
        }
      }
    }
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  for (int y = 0; y < height; ++y) {
    // Rows are found through the pitch, which may be larger than four bytes per pixel times the
    // width.
    auto* out = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      out[4 * x] = color.r;
      out[4 * x + 1] = color.g;
      out[4 * x + 2] = color.b;
      out[4 * x + 3] = coverage[size_t(y) * width + x];
    }
  }
  return surface;
}
