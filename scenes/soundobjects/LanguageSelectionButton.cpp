/*
 * Keeps a position in the toolkit's language list, taken from the active language on first
 * activation, and moves it on by one, wrapping, with each click.
 */
#include "scenes/soundobjects/LanguageSelectionButton.h"

#include <algorithm>

#include "engine/widgets/WidgetLocalization.h"

using engine::WidgetLocalization;

LanguageSelectionButton::LanguageSelectionButton() {
  expose("OnClick", [this] { OnClick(); });
}

void LanguageSelectionButton::onFirstActivation() {
  const auto& known = WidgetLocalization::knownLanguages();
  if (!known) return;
  auto it = std::find(known->begin(), known->end(), WidgetLocalization::language());
  // A language missing from the list leaves the position as it was.
  if (it != known->end()) _currentLanguage = static_cast<int>(it - known->begin());
}

void LanguageSelectionButton::OnClick() {
  const auto& known = WidgetLocalization::knownLanguages();
  if (!known || known->empty()) return;
  // With three languages, position 2 goes to 0, and so does a leftover 5.
  const int n = static_cast<int>(known->size());
  // A position left over from a longer list would otherwise index past the end.
  _currentLanguage = ((_currentLanguage + 1) % n + n) % n;
  WidgetLocalization::setLanguage((*known)[static_cast<size_t>(_currentLanguage)]);
}
