#pragma once

#include <optional>
#include <string>

#include "ui/AlertPanel.h"

namespace Qerto::Framework::UI {

class PanelBase;

// Steps the account panels share.
namespace PanelFlow {

// Goes on with the platform's start once a panel that decides who plays has closed: online through
// the trophies request (which ends in VumApp::Initialize(true)), offline at once.
void StartSession(bool internetAvailable);

// The UI root's alert, or null with an error line when the layout has none.
AlertPanel* alert();

// Shows a panel of the UI root after the delay; a layout without it gets an error line.
void ShowPanel(PanelBase* panel, const char* name, float delay);

// A text of the language tables; a missing message key reads as the empty key.
std::string Localized(const std::optional<std::string>& key, const char* sheet);

}  // namespace PanelFlow

}  // namespace Qerto::Framework::UI
