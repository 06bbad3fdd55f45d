#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// The widget toolkit's own texts by language, separate from the app's language tables. Labels
// with a LocalizedLabel follow its current language.
class WidgetLocalization {
 public:
  // The languages the toolkit knows, in order; none until a list is given.
  static const std::optional<std::vector<std::string>>& knownLanguages();
  static void setKnownLanguages(std::optional<std::vector<std::string>> languages);

  static const std::string& language();
  // Makes a language current and relocalizes every toolkit label on an active object.
  static void setLanguage(const std::string& language);

  // The texts of one language by key.
  static void setTexts(const std::string& language, std::map<std::string, std::string> texts);
  // The text of the current language; the key itself when there is none.
  static std::string get(const std::string& key);
};

// Keeps the text of the label widget on its object in the toolkit's current language.
class LocalizedLabel : public Component {
 public:
  std::string key;

  void localize();

 protected:
  void onEnable() override { localize(); }
};

}  // namespace engine
