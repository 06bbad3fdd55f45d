#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Instrument notes rendered offline from a General MIDI SoundFont, mono at the given rate.
namespace app::assets {

struct Note {
  int bank;  // 0 melodic, 128 the percussion kit
  int program;
  int key;  // MIDI key; on the kit, the drum
  int velocity;
  double start;     // seconds from the clip's start
  double duration;  // until the key is released
};

class SoundFontRenderer {
 public:
  SoundFontRenderer(std::filesystem::path soundFont, int sampleRate);

  // The notes played into a fresh synthesizer for the given length (the release rings on into
  // the tail); none when the soundfont cannot be loaded.
  std::optional<std::vector<float>> render(const std::vector<Note>& notes, double seconds) const;

 private:
  std::filesystem::path soundFont_;
  int sampleRate_;
};

}  // namespace app::assets
