#pragma once

#include <string>

#include "engine/core/Component.h"
#include "localization/LanguageCode.h"

namespace Qerto::Framework::Localization {

// Keeps the canvas text of its own scene object in the current language: it writes the text of
// `key` (in `sheet`, or the default sheet) whenever it is enabled, when it first becomes active
// and whenever the language changes.
class QertoLocalize : public engine::Component {
 public:
  std::string key;    // empty: the label is cleared
  std::string sheet;  // empty: the default sheet

  QertoLocalize();

  void Localize();
  void QertoChangedLanguage(LanguageCode code);

 protected:
  void onEnable() override;
  void onFirstActivation() override;
};

}  // namespace Qerto::Framework::Localization
