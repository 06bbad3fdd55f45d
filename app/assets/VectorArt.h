#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Pictures rasterized from the SVG sources, anti-aliased, and the atlases packed from them.
namespace app::assets {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // straight (not premultiplied) alpha, rows top to bottom
};

// One cell of an SVG drawing, `width` x `height` units at (x, y) of its canvas, rasterized at
// `scale` pixels per unit; with `fit`, the whole drawing fitted into the cell instead (so a
// picture's size can change without redrawing it). None, with the reason on stderr, when the file
// cannot be read or drawn.
std::optional<Picture> rasterize(const std::filesystem::path& svg, double x, double y, double width, double height,
                                 double scale, bool fit = false);
bool writePng(const std::filesystem::path& file, const Picture& picture);

// Pictures packed in shelves into a page 1024 units wide, written at 1x ("<name>.png" with the
// sprite table "<name>.txt") and at 2x ("<name>@2x.png", "<name>@2x.txt": the same table doubled).
class AtlasBuilder {
 public:
  struct Source {
    std::filesystem::path svg;
    double x, y;  // the cell in the drawing, in units
    bool fit = false;
  };
  void add(std::string name, int width, int height, Source source);
  bool write(const std::filesystem::path& folder, const std::string& atlasName) const;

 private:
  struct Item {
    std::string name;
    int width, height;
    Source source;
  };
  std::vector<Item> items_;
};

}  // namespace app::assets
