/*
 * Looks the sprite up by name on each call, so a changed atlas or name takes effect at once, and
 * snaps the widget to whole units and the sprite's size.
 */
#include "engine/widgets/SpriteWidget.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

const AtlasSprite* SpriteWidget::sprite() const { return atlas_ ? atlas_->sprite(spriteName_) : nullptr; }

void SpriteWidget::makePixelPerfect() {
  Transform& t = transform();
  const Vec3 p = t.localPosition();
  t.setLocalPosition({std::round(p.x), std::round(p.y), std::round(p.z)});
  const Vec3 s = t.localScale();
  // Any other scale is dropped: -2.5 becomes -1, and 0 becomes 1.
  t.setLocalScale({s.x < 0 ? -1.0f : 1.0f, s.y < 0 ? -1.0f : 1.0f, 1.0f});
  if (const AtlasSprite* sp = sprite()) setSize(sp->width, sp->height);
}

}  // namespace engine
