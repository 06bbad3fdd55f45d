#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "engine/canvas/Graphic.h"

namespace engine::sdl {

// A font or packaged picture the window needs and cannot find or read. The windowed app stops
// with this message, which names the missing file.
class MissingAsset : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file of a font of the fonts-dejavu-core package ("DejaVuSans.ttf"): asked of fontconfig
// first, then looked up in the package's file list. Throws MissingAsset when neither knows it.
std::filesystem::path findFontFile(const std::string& fileName = "DejaVuSans.ttf");

// The pixels of a packaged picture ("Textures/hand", found as Resources finds files); the caller
// frees the surface. Throws MissingAsset naming the path when it is missing or unreadable.
SDL_Surface* loadPackagedSurface(const std::string& resourcePath);

// Opened fonts of one face by pixel size and style. Bold uses the face's bold file when the
// package has one, otherwise the font library's emboldening; italic is always slanted by it.
class FontLibrary {
 public:
  // Throws MissingAsset when the regular face cannot be found or opened.
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  TTF_Font* font(int pixelSize, bool bold = false, bool italic = false);
  const std::filesystem::path& regularFile() const { return regular_; }

 private:
  std::filesystem::path regular_;
  std::filesystem::path bold_;
  std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
};

// Textures of one renderer, made on first use and kept for its lifetime:
//   canvas image sprites     packaged picture "Sprites/<sprite name>" (PNG)
//   toolkit atlases          the page their Texture's path names, with the sprites' places
//                            from the Atlas
//   toolkit textures         the packaged picture their path names, else "Textures/<name>"
//   canvas textures          the pixels an Image holds, uploaded again when the Texture object
//                            changes identity
// A packaged picture that is missing or unreadable throws MissingAsset naming its path.
class TextureLibrary {
 public:
  explicit TextureLibrary(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureLibrary();
  TextureLibrary(const TextureLibrary&) = delete;
  TextureLibrary& operator=(const TextureLibrary&) = delete;

  SDL_Texture* sprite(const std::string& name);
  // The picture of a sprite for a pixel density: "Sprites/<name>@2x" above 1.25 when it is
  // packaged, else the 1x one; scale says how many picture pixels make one 1x pixel.
  SDL_Texture* sprite(const std::string& name, float density, int* width, int* height, float* scale);
  // A sliced sprite's borders in pixels of its 1x picture, from the packaged table
  // "Sprites/Borders.txt" (a line "<name> <left> <bottom> <right> <top>" a sprite); all zero
  // for a sprite it does not list.
  struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
  };
  Border spriteBorder(const std::string& name);
  // A packaged picture by resource path, with its size.
  SDL_Texture* picture(const std::string& resourcePath, int* width = nullptr, int* height = nullptr);
  SDL_Texture* canvasTexture(const std::shared_ptr<const canvas::Texture>& pixels);
  // How many canvas textures have been uploaded: one made again may come back at the address of
  // the one it replaced.
  uint64_t uploads() const { return uploads_; }

 private:
  SDL_Texture* loadPicture(const std::string& resourcePath, int* width = nullptr, int* height = nullptr);

  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  struct Uploaded {
    std::weak_ptr<const canvas::Texture> source;
    SDL_Texture* texture = nullptr;
  };
  SDL_Renderer* renderer_;
  std::map<std::string, Picture> pictures_;
  std::optional<std::map<std::string, Border>> borders_;
  std::map<const canvas::Texture*, Uploaded> uploaded_;
  uint64_t uploads_ = 0;
};

}  // namespace engine::sdl
