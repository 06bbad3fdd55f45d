#pragma once

#include "engine/widgets/Atlas.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A widget that shows a whole texture.
class TextureWidget : public Widget {
 public:
  const TexturePtr& texture() const { return texture_; }
  void setTexture(TexturePtr texture) { texture_ = std::move(texture); }
  // The texture's own pixel size, when there is one.
  void makePixelPerfect() {
    if (texture_) setSize(texture_->width, texture_->height);
  }

 private:
  TexturePtr texture_;
};

}  // namespace engine
