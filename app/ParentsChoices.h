#pragma once

#include <string>

namespace engine {
class World;
}

namespace app {

// What a parent sets in the parents' corner, kept in the settings store and applied at every start.
class ParentsChoices {
 public:
  static constexpr const char* VOLUME_KEY = "masterVolume";
  static constexpr const char* MUTE_KEY = "masterMute";
  // The code name of the language chosen in the corner; absent: the device's.
  static constexpr const char* LANGUAGE_KEY = "parentsLanguage";

  // The stored volume and mute to the world's mixer, and the stored language over the device's.
  static void applyAtStart(engine::World& world);

  static float volume();
  static bool muted();
  static void setVolume(engine::World& world, float volume);
  static void setMuted(engine::World& world, bool muted);

  // Empty for the device's language.
  static std::string language();
  // Switches now and for the next starts; an empty code returns to the device's language.
  static void setLanguage(const std::string& code);
};

}  // namespace app
