/*
 * Reads the device's stored session, shows its player, and turns the user's answer into the next
 * step of the start. ConfirmUser and DenyUser both go through CheckConnection, which is given a
 * pair of handlers, so the answer and the connection result together select one of four delegates.
 * Each delegate records its outcome in initialize and internetAvailable and then hides the panel.
 * OnHide reads those two fields to choose between starting the session and opening the log-in
 * panel, so they must be set before Hide is called.
 */
#include "accounts/ActiveSessionPanel.h"

#include <optional>
#include <string>

#include "accounts/LoginPanel.h"
#include "accounts/PanelFlow.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/Log.h"
#include "framework/QertoSerialization.h"
#include "platform/PlayerCredentials.h"
#include "platform/VumApp.h"
#include "platform/VumAppPluginBridge.h"
#include "platform/VumComunications.h"
#include "ui/VumAppUI.h"

using Qerto::Framework::Delegates::SimpleDelegate;
using Qerto::Framework::Managers::PlayerCredentials;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::Managers::VumComunications;
using Qerto::Framework::UI::VumAppUI;
using Qerto::Framework::UI::PanelFlow::ShowPanel;

ActiveSessionPanel::ActiveSessionPanel() {
  expose("ConfirmUser", [this] { ConfirmUser(); });
  expose("DenyUser", [this] { DenyUser(); });
}

// Fills playerData and credential from the stored JSON text. A text that parses without a player
// leaves playerData null, and confirming then passes that null on to VumApp.
void ActiveSessionPanel::OnShow() {
  std::optional<std::string> stored = VumAppPluginBridge::GetLoggedUserInfo();
  if (stored && !stored->empty()) {
    try {
      auto session = QertoSerialization::FromJson<VumApp::LoggedUserData>(*stored);
      playerData =
          session && session->playerData ? std::make_shared<VumApp::PlayerData>(*session->playerData) : nullptr;
      // The record is the panel's own copy, so blanking its password leaves the parsed session
      // untouched and keeps the password out of what TakeConfirmedPlayer hands over.
      if (playerData) playerData->password = std::string();
      credential = session ? session->credential : std::nullopt;
    } catch (const engine::json::ReadError&) {
      // Neither the text nor the reader's message (which quotes it) is logged: it is the
      // device's, and may hold more than a name.
      engine::Log::error("The stored active session cannot be read; no player is offered");
      // A failed read throws before either field is assigned, so values from an earlier show would
      // otherwise survive and could be confirmed.
      playerData = nullptr;
      credential.reset();
    }
    if (playerData && userNameLabel) userNameLabel->text = playerData->username.value_or("");
  }
  SetInteractable(true);
  if (PanelActiveSession) PanelActiveSession->setActive(true);
}

void ActiveSessionPanel::SetInteractable(bool interactable) {
  auto* group = object().getComponent<engine::canvas::InteractionGroup>();
  if (group)
    group->interactable = interactable;
  else
    engine::Log::error("ActiveSessionPanel '" + object().path() + "' has no interaction group");
}

void ActiveSessionPanel::ConfirmUser() {
  CheckConnection(&ActiveSessionPanel::ConfirmedUserInternetConnectionOKDelegate,
                  &ActiveSessionPanel::ConfirmedUserInternetConnectionFailedDelegate);
}

void ActiveSessionPanel::DenyUser() {
  CheckConnection(&ActiveSessionPanel::DeniedUserInternetConnectionOKDelegate,
                  &ActiveSessionPanel::DeniedUserInternetConnectionFailedDelegate);
}

void ActiveSessionPanel::CheckConnection(void (ActiveSessionPanel::*ok)(), void (ActiveSessionPanel::*failed)()) {
  // Keeps a second answer from starting another check while this one runs; OnShow makes the panel
  // usable again.
  SetInteractable(false);
  VumApp* app = VumApp::Instance();
  if (!app) return;
  app->startTask(VumComunications::CheckInternetConnection(SimpleDelegate<>(this, ok), SimpleDelegate<>(this, failed)));
}

// Closes the panel so that OnHide starts the session. For example, a denial without a connection
// calls Conclude(false), and OnHide then runs StartSession(false) with the current player kept.
void ActiveSessionPanel::Conclude(bool online) {
  VumApp::internetAvailable = online;
  initialize = true;
  internetAvailable = online;
  Hide();
  if (PanelActiveSession) PanelActiveSession->setActive(false);
}

// Must run before Conclude, because hiding the panel carries on with the start, which should
// already find the confirmed player. The credential is kept under the player's id, and only when
// both exist.
void ActiveSessionPanel::TakeConfirmedPlayer() {
  VumApp::SetPlayerData(playerData);
  if (playerData && credential) PlayerCredentials::Keep(playerData->id.value_or(""), *credential);
}

void ActiveSessionPanel::ConfirmedUserInternetConnectionOKDelegate() {
  TakeConfirmedPlayer();
  Conclude(true);
}

void ActiveSessionPanel::ConfirmedUserInternetConnectionFailedDelegate() {
  TakeConfirmedPlayer();
  Conclude(false);
}

void ActiveSessionPanel::DeniedUserInternetConnectionOKDelegate() {
  VumApp::internetAvailable = true;
  // With initialize false and internetAvailable true, OnHide takes its last branch and opens the
  // log-in panel instead of starting a session.
  initialize = false;
  internetAvailable = true;
  Hide();
}

void ActiveSessionPanel::DeniedUserInternetConnectionFailedDelegate() { Conclude(false); }

void ActiveSessionPanel::OnHide() {
  if (initialize) {
    Qerto::Framework::UI::PanelFlow::StartSession(internetAvailable);
    return;
  }
  if (!internetAvailable) return;
  if (PanelActiveSession) PanelActiveSession->setActive(false);
  VumAppUI* ui = VumAppUI::Instance();
  ShowPanel(ui ? ui->loginPanel.get() : nullptr, "log-in panel", 0);
  if (panelL) panelL->setActive(true);
}
