/*
 * Keeps the known languages, the current language and the texts by language in one shared state.
 * Changing the language stores it and then has the enabled labels fetch their text again through
 * get.
 */
#include "engine/widgets/WidgetLocalization.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/widgets/LabelWidget.h"

namespace engine {
namespace {

struct LocalizationState {
  std::optional<std::vector<std::string>> known;
  std::string language;
  std::map<std::string, std::map<std::string, std::string>> texts;
};

// Built on first call, so it does not depend on the order in which static objects are initialised.
LocalizationState& localizationState() {
  static LocalizationState s;
  return s;
}

const bool localizationRegistered = [] {
  StaticState::registerReset([] { localizationState() = LocalizationState{}; });
  return true;
}();

}  // namespace

const std::optional<std::vector<std::string>>& WidgetLocalization::knownLanguages() {
  return localizationState().known;
}

void WidgetLocalization::setKnownLanguages(std::optional<std::vector<std::string>> languages) {
  localizationState().known = std::move(languages);
}

const std::string& WidgetLocalization::language() { return localizationState().language; }

void WidgetLocalization::setLanguage(const std::string& language) {
  // Must be stored before the labels are visited, since localize reads it back through get.
  localizationState().language = language;
  if (World* w = World::current())
    for (auto* label : w->findObjectsOfType<LocalizedLabel>())
      if (label->enabled()) label->localize();
}

void WidgetLocalization::setTexts(const std::string& language, std::map<std::string, std::string> texts) {
  // Replaces the whole table of that language without merging. Labels already showing keep their
  // old text until the next setLanguage or until they are enabled again.
  localizationState().texts[language] = std::move(texts);
}

std::string WidgetLocalization::get(const std::string& key) {
  // Uses find, so asking for an unknown language or key adds no entry.
  auto lang = localizationState().texts.find(localizationState().language);
  if (lang != localizationState().texts.end()) {
    auto it = lang->second.find(key);
    if (it != lang->second.end()) return it->second;
  }
  return key;
}

void LocalizedLabel::localize() {
  if (auto* label = object().getComponent<LabelWidget>()) label->setText(WidgetLocalization::get(key));
}

}  // namespace engine
