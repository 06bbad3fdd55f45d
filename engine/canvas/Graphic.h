#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::canvas {

// Anything drawn on a canvas. A graphic with raycastTarget set catches pointer events over its
// rectangle, whatever its alpha.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
};

// Pixels for an image: rows from the top, four bytes (RGBA) per pixel.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// How an image's sprite fills its rectangle: stretched whole, or sliced by the sprite's borders
// (corners at their own size, edges stretched along, the centre stretched both ways), so a
// rounded frame keeps its corners at any size.
enum class ImageType { Simple, Sliced };

// A rectangle filled with a sprite (by name, from the packaged sprites), a texture, or only its
// colour when it has neither. The colour tints the picture.
class Image : public Graphic {
 public:
  std::string sprite;
  std::shared_ptr<const Texture> texture;
  ImageType type = ImageType::Simple;
};

}  // namespace engine::canvas
