#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {

// One picture of an atlas: its size in pixels and, for drawing, its top-left corner in the
// atlas texture.
struct AtlasSprite {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
};

// A picture in its own texture (atlas pages, texture widgets, cursor images). The path names the
// packaged image the renderer loads; it may be empty for pictures made in memory.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::string path;
};

using TexturePtr = std::shared_ptr<const Texture>;

// A texture that holds many named sprites. Shared by every sprite widget that draws from it.
class Atlas {
 public:
  Atlas(std::string name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void addSprite(const std::string& name, int width, int height, int x = 0, int y = 0) {
    sprites_[name] = {width, height, x, y};
  }
  // None when the atlas has no sprite of that name.
  const AtlasSprite* sprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, AtlasSprite>& sprites() const { return sprites_; }
  // The page the sprites are cut from.
  const TexturePtr& texture() const { return texture_; }
  void setTexture(TexturePtr texture) { texture_ = std::move(texture); }

 private:
  std::string name_;
  int width_;
  int height_;
  std::map<std::string, AtlasSprite> sprites_;
  TexturePtr texture_;
};

using AtlasPtr = std::shared_ptr<Atlas>;

}  // namespace engine
