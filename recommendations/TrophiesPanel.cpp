/*
 * Displays the trophy count handed over by VumApp::GetTrophiesTask and, once hidden, passes
 * control back to VumApp::Initialize.
 */
#include "recommendations/TrophiesPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "platform/VumApp.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::VumApp;

TrophiesPanel::TrophiesPanel() {
  startsHidden = true;
  expose("Close", [this] { Close(); });
  expose("UploadTrohpies", [this] { UploadTrohpies(); });
}

// The count is kept even without a label to show it.
void TrophiesPanel::readTrophies(const VumApp::TrophiesData& trophies) {
  trophiesToShow = trophies.trophies;
  if (trophiesAmount) trophiesAmount->text = std::to_string(trophiesToShow);
}

void TrophiesPanel::OnShow() {
  if (panelTrophies) panelTrophies->setActive(true);
}

void TrophiesPanel::Close() {
  Hide();
  if (panelTrophies) panelTrophies->setActive(false);
}

// Initialization hangs on this hook, so a hide that bypassed it would leave a log-in's start-up
// waiting.
void TrophiesPanel::OnHide() {
  if (VumApp* app = VumApp::Instance()) app->Initialize(VumApp::internetAvailable);
  if (panelTrophies) panelTrophies->setActive(false);
}

void TrophiesPanel::UploadTrohpies() {
  if (VumApp* app = VumApp::Instance()) app->getTrophies();
}

}  // namespace Qerto::Framework::UI
