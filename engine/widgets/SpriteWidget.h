#pragma once

#include <string>

#include "engine/widgets/Atlas.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A widget that shows one named sprite of an atlas.
class SpriteWidget : public Widget {
 public:
  const AtlasPtr& atlas() const { return atlas_; }
  void setAtlas(AtlasPtr atlas) { atlas_ = std::move(atlas); }
  const std::string& spriteName() const { return spriteName_; }
  void setSpriteName(std::string name) { spriteName_ = std::move(name); }
  // The current sprite in the atlas; none without an atlas or when it has no such sprite.
  const AtlasSprite* sprite() const;

  // Whole-unit local position, unit scale (keeping the sign of x and y) and the sprite's own
  // pixel size. Without a sprite only the position and scale change.
  void makePixelPerfect();

 private:
  AtlasPtr atlas_;
  std::string spriteName_;
};

}  // namespace engine
