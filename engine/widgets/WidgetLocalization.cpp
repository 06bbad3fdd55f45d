#include "engine/widgets/WidgetLocalization.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/widgets/LabelWidget.h"

namespace engine {
namespace {

struct State {
  std::optional<std::vector<std::string>> known;
  std::string language;
  std::map<std::string, std::map<std::string, std::string>> texts;
};

State& state() {
  static State s;
  return s;
}

const bool registered = [] {
  StaticState::registerReset([] { state() = State{}; });
  return true;
}();

}  // namespace

const std::optional<std::vector<std::string>>& WidgetLocalization::knownLanguages() { return state().known; }

void WidgetLocalization::setKnownLanguages(std::optional<std::vector<std::string>> languages) {
  state().known = std::move(languages);
}

const std::string& WidgetLocalization::language() { return state().language; }

void WidgetLocalization::setLanguage(const std::string& language) {
  state().language = language;
  if (World* w = World::current())
    for (auto* label : w->findObjectsOfType<LocalizedLabel>())
      if (label->enabled()) label->localize();
}

void WidgetLocalization::setTexts(const std::string& language, std::map<std::string, std::string> texts) {
  state().texts[language] = std::move(texts);
}

std::string WidgetLocalization::get(const std::string& key) {
  auto lang = state().texts.find(state().language);
  if (lang != state().texts.end()) {
    auto it = lang->second.find(key);
    if (it != lang->second.end()) return it->second;
  }
  return key;
}

void LocalizedLabel::localize() {
  if (auto* label = object().getComponent<LabelWidget>()) label->setText(WidgetLocalization::get(key));
}

}  // namespace engine
