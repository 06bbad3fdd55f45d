/*
 * Finds font files and packaged pictures and keeps what SDL makes of them, so that each font size
 * and style or picture is loaded on first use and then served from a map. Font lookups return an
 * empty path for "not found", and the callers decide whether that is an error. Both libraries own
 * the pointers they hand out: callers must not free them. Textures belong to the renderer given to
 * TextureLibrary, so that library has to be destroyed before the renderer, and FontLibrary before
 * SDL_ttf is shut down.
 */
#include "engine/backend/sdl/Assets.h"

#include <SDL_image.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/storage/Storage.h"

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

// The browser build packs the faces into the page's files at /fonts (scripts/web).
std::filesystem::path tryFindFont(const std::string& fileName) {
  std::filesystem::path path = "/fonts/" + fileName;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
}

#else

// The font files fontconfig knows, listed once: loading its configuration and fonts is the
// costly part, and the regular and the bold face are looked up one after the other.
const std::vector<std::filesystem::path>& fontconfigFiles() {
  // Filled on the first call and kept for the life of the process, so fonts installed later are
  // not seen. Without a configuration the list stays empty and the search falls through to the
  // package list.
  static const std::vector<std::filesystem::path> files = [] {
    std::vector<std::filesystem::path> found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    // An empty pattern matches every font; the object set limits the answer to file names.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      // The string belongs to the font set, so it is copied into a path before the set is
      // destroyed.
      FcChar8* file = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
        found.emplace_back(reinterpret_cast<const char*>(file));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
  }();
  return files;
}

std::filesystem::path fromFontconfig(const std::string& fileName) {
  for (const auto& path : fontconfigFiles())
    if (path.filename() == fileName) return path;
  return {};
}

// Each line of the list is one installed path. When the list does not exist the loop reads nothing
// and the result is empty; a listed file that is no longer on disk is passed over.
std::filesystem::path fromPackageList(const std::string& fileName) {
  std::ifstream list("/var/lib/dpkg/info/fonts-dejavu-core.list");
  std::string line;
  while (std::getline(list, line)) {
    std::filesystem::path path(line);
    std::error_code ec;
    if (path.filename() == fileName && std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

std::filesystem::path tryFindFont(const std::string& fileName) {
  auto path = fromFontconfig(fileName);
  if (path.empty()) path = fromPackageList(fileName);
  return path;
}

#endif

}  // namespace

std::filesystem::path findFontFile(const std::string& fileName) {
  auto path = tryFindFont(fileName);
  if (path.empty())
    throw MissingAsset(
        "Font " + fileName +
        " not found (neither fontconfig nor the file list of fonts-dejavu-core knows it; install fonts-dejavu-core)");
  return path;
}

// Only the regular face is required. A missing bold file leaves bold_ empty, which font() answers
// by emboldening the regular one.
FontLibrary::FontLibrary() : regular_(findFontFile("DejaVuSans.ttf")), bold_(tryFindFont("DejaVuSans-Bold.ttf")) {
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw MissingAsset(std::string("Font library could not start: ") + TTF_GetError());
  // Opening one size now turns an unreadable font file into a clear stop at start-up.
  font(14);
}

FontLibrary::~FontLibrary() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* FontLibrary::font(int pixelSize, bool bold, bool italic) {
  if (pixelSize < 1) pixelSize = 1;
  auto key = std::make_tuple(pixelSize, bold, italic);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Emboldening is only for the regular file standing in; applied to the real bold file it would
  // thicken the letters twice.
  const bool boldFile = bold && !bold_.empty();
  const auto& file = boldFile ? bold_ : regular_;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) throw MissingAsset("Font " + file.string() + " could not be opened: " + TTF_GetError());
  int style = TTF_STYLE_NORMAL;
  if (bold && !boldFile) style |= TTF_STYLE_BOLD;
  if (italic) style |= TTF_STYLE_ITALIC;
  TTF_SetFontStyle(f, style);
  // Stored only once opened, so a size that failed is tried again on the next call.
  fonts_[key] = f;
  return f;
}

TextureLibrary::~TextureLibrary() {
  for (auto& [k, p] : pictures_) SDL_DestroyTexture(p.texture);
  for (auto& [k, u] : uploaded_) SDL_DestroyTexture(u.texture);
}

SDL_Surface* loadPackagedSurface(const std::string& resourcePath) {
  auto file = storage::Resources::locate(resourcePath);
  if (!file)
    throw MissingAsset("Packaged picture " + resourcePath + " not found under " + storage::Resources::root().string());
  SDL_Surface* surface = IMG_Load(file->c_str());
  if (!surface) throw MissingAsset("Packaged picture " + file->string() + " could not be read: " + IMG_GetError());
  return surface;
}

// The size is read before the surface is freed, and the texture is checked after it, so a failed
// upload does not leak the surface.
SDL_Texture* TextureLibrary::loadPicture(const std::string& resourcePath, int* width, int* height) {
  SDL_Surface* surface = loadPackagedSurface(resourcePath);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (width) *width = surface->w;
  if (height) *height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) throw MissingAsset("Packaged picture " + resourcePath + " could not be uploaded: " + SDL_GetError());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

SDL_Texture* TextureLibrary::picture(const std::string& resourcePath, int* width, int* height) {
  auto it = pictures_.find(resourcePath);
  if (it == pictures_.end()) {
    Picture p;
    // A throw here leaves no entry behind, so a picture that failed to load is looked for again
    // next time.
    p.texture = loadPicture(resourcePath, &p.width, &p.height);
    it = pictures_.emplace(resourcePath, p).first;
  }
  if (width) *width = it->second.width;
  if (height) *height = it->second.height;
  return it->second.texture;
}

SDL_Texture* TextureLibrary::sprite(const std::string& name) { return picture("Sprites/" + name); }

SDL_Texture* TextureLibrary::sprite(const std::string& name, float density, int* width, int* height, float* scale) {
  const std::string twice = "Sprites/" + name + "@2x";
  // A density of exactly 1.25 still takes the 1x picture. A 2x picture already loaded is found in
  // the map without asking storage again. Width and height are those of the chosen picture: 64
  // pixels wide at scale 2 stands for 32 at 1x.
  const bool sharp = density > 1.25f && (pictures_.count(twice) || storage::Resources::exists(twice));
  *scale = sharp ? 2.0f : 1.0f;
  return picture(sharp ? twice : "Sprites/" + name, width, height);
}

TextureLibrary::Border TextureLibrary::spriteBorder(const std::string& name) {
  // The optional tells "not read yet" from "read, but empty", so a missing table is looked for
  // only once. Lines with too few numbers or a negative one are skipped, and a repeated name keeps
  // its last line.
  if (!borders_) {
    borders_.emplace();
    if (auto text = storage::Resources::loadText("Sprites/Borders.txt")) {
      std::istringstream lines(*text);
      std::string line;
      while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string sprite;
        Border b;
        if (words >> sprite >> b.left >> b.bottom >> b.right >> b.top && b.left >= 0 && b.bottom >= 0 && b.right >= 0 &&
            b.top >= 0)
          (*borders_)[sprite] = b;
      }
    }
  }
  auto it = borders_->find(name);
  return it == borders_->end() ? Border{} : it->second;
}

SDL_Texture* TextureLibrary::canvasTexture(const std::shared_ptr<const canvas::Texture>& pixels) {
  // The upload below reads width * 4 bytes for each row, so a shorter buffer is refused: 2 by 3
  // pixels need 24 bytes. Widening to size_t first keeps the product from overflowing int.
  if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
      pixels->rgba.size() < size_t(pixels->width) * size_t(pixels->height) * 4)
    return nullptr;
  auto& slot = uploaded_[pixels.get()];
  // The address alone does not prove identity, since a new Texture may be allocated where a freed
  // one was. The weak pointer settles it: once the old object is gone, lock() gives null, which
  // differs from pixels, and the stale texture is replaced.
  if (slot.texture && slot.source.lock() == pixels) return slot.texture;
  if (slot.texture) SDL_DestroyTexture(slot.texture);
  ++uploads_;
  slot.source = pixels;
  slot.texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pixels->width, pixels->height);
  // The slot stays with a null texture, so the next call tries to create it again.
  if (!slot.texture) return nullptr;
  SDL_UpdateTexture(slot.texture, nullptr, pixels->rgba.data(), pixels->width * 4);
  SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
  return slot.texture;
}

}  // namespace engine::sdl
