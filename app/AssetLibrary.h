#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/widgets/Atlas.h"

namespace app {

// A packaged picture, table or sound a layout needs and cannot find or read. The app stops with
// the message, which names the resource.
class MissingAsset : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The packaged assets of the layouts, read once and shared: atlases from their sprite tables
// ("Atlases/<name>.txt": a "# size W H" line, then "<name> <x> <y> <w> <h>" per sprite), whole
// pictures ("Textures/<name>", their size read from the PNG header) and sound clips
// ("Sounds/<name>"). Every getter throws MissingAsset for what is not packaged.
class AssetLibrary {
 public:
  static engine::AtlasPtr atlas(const std::string& name);
  static engine::TexturePtr texture(const std::string& name);
  static engine::SoundClipPtr clip(const std::string& name);
  // Checks that every asset of the catalog is packaged; throws MissingAsset naming the first
  // one that is not.
  static void verifyCatalog();
  static void clear();
};

}  // namespace app
