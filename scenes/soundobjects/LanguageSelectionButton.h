#pragma once

#include "engine/core/Component.h"

// A toolkit button that steps through the widget toolkit's own known languages.
class LanguageSelectionButton : public engine::Component {
 public:
  LanguageSelectionButton();

  int _currentLanguage = 0;

  void OnClick();

 protected:
  void onFirstActivation() override;
};
