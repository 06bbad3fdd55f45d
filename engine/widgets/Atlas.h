#pragma once

#include <map>
#include <memory>
#include <string>

namespace engine {

// One picture of an atlas, with its size in pixels.
struct AtlasSprite {
  int width = 0;
  int height = 0;
};

// A texture that holds many named sprites. Shared by every sprite widget that draws from it.
class Atlas {
 public:
  Atlas(std::string name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void addSprite(const std::string& name, int width, int height) { sprites_[name] = {width, height}; }
  // None when the atlas has no sprite of that name.
  const AtlasSprite* sprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, AtlasSprite>& sprites() const { return sprites_; }

 private:
  std::string name_;
  int width_;
  int height_;
  std::map<std::string, AtlasSprite> sprites_;
};

using AtlasPtr = std::shared_ptr<Atlas>;

// A picture in its own texture (texture widgets, cursor images).
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace engine
