/*
 * Stateless helpers that look up VumApp or VumAppUI at each call, so callers need no null checks
 * of their own for those roots; alert() can still return null.
 */
#include "accounts/PanelFlow.h"

#include "engine/core/Log.h"
#include "localization/QertoLanguage.h"
#include "platform/VumApp.h"
#include "ui/PanelBase.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI::PanelFlow {

using Qerto::Framework::Managers::VumApp;

void StartSession(bool internetAvailable) {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  if (!internetAvailable) {
    app->Initialize(false);
    return;
  }
  app->getTrophies();
}

AlertPanel* alert() {
  VumAppUI* ui = VumAppUI::Instance();
  AlertPanel* panel = ui ? ui->alertPanel.get() : nullptr;
  if (!panel) engine::Log::error("The layout has no alert panel; the message is not shown");
  return panel;
}

// The name completes the log line: "log-in panel" gives "The layout has no log-in panel".
void ShowPanel(PanelBase* panel, const char* name, float delay) {
  if (panel)
    panel->Show(delay);
  else
    engine::Log::error(std::string("The layout has no ") + name);
}

std::string Localized(const std::optional<std::string>& key, const char* sheet) {
  return Qerto::Framework::Localization::QertoLanguage::Get(key.value_or(""), sheet);
}

}  // namespace Qerto::Framework::UI::PanelFlow
