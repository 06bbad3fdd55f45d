/*
 * Shows the recommendations panel and, on closing, blanks its content while a task for the next
 * set starts on the slots component.
 */
#include "recommendations/GameRecommendationsPanel.h"

#include "recommendations/GameRecommendationsReceived.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

GameRecommendationsPanel::GameRecommendationsPanel() {
  startsHidden = true;
  expose("Close", [this] { Close(); });
}

void GameRecommendationsPanel::OnShow() {
  if (panelRecomendations) panelRecomendations->setActive(true);
}

void GameRecommendationsPanel::Close() {
  VumAppUI* ui = VumAppUI::Instance();
  if (ui && ui->gameRecommendationsReceived) {
    GameRecommendationsReceived& slots = *ui->gameRecommendationsReceived;
    // Started on the slots object and not on this panel, so the task's two-second wait is not tied
    // to the panel hidden below.
    slots.startTask(slots.DelayUpdateRecommendations());
  }
  Hide();
  // The content goes at once, without waiting for the pop-out.
  if (panelRecomendations) panelRecomendations->setActive(false);
}

}  // namespace Qerto::Framework::UI
