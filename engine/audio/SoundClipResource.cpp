#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace engine {

// Kept apart from the rest of SoundClip so that only users of packaged resources link storage.
SoundClipPtr SoundClip::loadResource(std::string_view pathWithoutExtension) {
  auto file = storage::Resources::locate(pathWithoutExtension);
  if (!file) {
    Log::error("Sound clip resource \"" + std::string(pathWithoutExtension) + "\" not found");
    return nullptr;
  }
  return loadFile(*file);
}

}  // namespace engine
