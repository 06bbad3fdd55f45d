/*
 * Keeps the parents' volume, mute and language in the settings store and passes them on to the
 * mixer and the language switcher. The getters read the store on each call, and the setters both
 * apply a change and save it.
 */
#include "app/ParentsChoices.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "localization/QertoLanguage.h"

namespace app {

using engine::storage::Settings;
using Qerto::Framework::Localization::QertoLanguage;

void ParentsChoices::applyAtStart(engine::World& world) {
  auto& mixer = engine::Mixer::of(world);
  mixer.setVolume(volume());
  mixer.setMuted(muted());
  const std::string chosen = language();
  if (chosen.empty()) return;
  const auto shipped = QertoLanguage::GetLanguages();
  // A language file removed by an update leaves the device's choice in place.
  if (std::find(shipped.begin(), shipped.end(), chosen) == shipped.end()) {
    engine::Log::warning("The language chosen in the parents' corner (" + chosen + ") does not ship; keeping " +
                         "the device's");
    return;
  }
  QertoLanguage::SwitchLanguage(chosen);
}

float ParentsChoices::volume() {
  const float v = Settings::getFloat(VOLUME_KEY, 1.0f);
  // NaN and infinity fall back to full volume, as clamping would let NaN through; a stored 1.3
  // becomes 1.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

bool ParentsChoices::muted() { return Settings::getInt(MUTE_KEY, 0) != 0; }

void ParentsChoices::setVolume(engine::World& world, float volume) {
  engine::Mixer::of(world).setVolume(volume);
  // Stores what the mixer reports after the change, not the requested value.
  Settings::setFloat(VOLUME_KEY, engine::Mixer::of(world).volume());
  Settings::save();
}

void ParentsChoices::setMuted(engine::World& world, bool muted) {
  engine::Mixer::of(world).setMuted(muted);
  Settings::setInt(MUTE_KEY, muted ? 1 : 0);
  Settings::save();
}

std::string ParentsChoices::language() { return Settings::getString(LANGUAGE_KEY); }

void ParentsChoices::setLanguage(const std::string& code) {
  if (code.empty()) {
    // With the key gone, language() is empty and applyAtStart leaves the language alone.
    Settings::deleteKey(LANGUAGE_KEY);
    Settings::save();
    QertoLanguage::SwitchLanguage(QertoLanguage::DeviceLanguage());
    return;
  }
  // A failed switch keeps the earlier stored choice.
  if (!QertoLanguage::SwitchLanguage(code)) return;
  Settings::setString(LANGUAGE_KEY, code);
  Settings::save();
}

}  // namespace app
