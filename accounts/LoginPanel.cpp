/*
 * Runs the log-in form and decides what follows when it closes. Login sends the two texts to
 * VumApp, and GetUserSessionHandler receives the reply, updates the alert and schedules either
 * Close or Hide. The fields initialize and internetAvailable carry the outcome to OnHide, which
 * starts the session only if initialize is set. MoveTo clears that flag, so the other account
 * panels can open without starting anything.
 */
#include "accounts/LoginPanel.h"

#include "accounts/PanelFlow.h"
#include "accounts/PasswordResetPanel.h"
#include "accounts/RegisterPanel.h"
#include "accounts/UserDeletePanel.h"
#include "engine/core/Log.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* LOGIN_SHEET = "LOGIN_PANEL";

}  // namespace

LoginPanel::LoginPanel() {
  expose("Close", [this] { Close(); });
}

void LoginPanel::OnStart() {
  if (passwordField) passwordField->contentType = engine::canvas::InputContentType::Password;
}

void LoginPanel::OnShow() {
  if (closeButton) closeButton->object().setActive(false);
  if (panelLogin) panelLogin->setActive(true);
  // Sets the button's state from the fields as they stand now, without waiting for a value event.
  ValidateUserPassword("");
}

void LoginPanel::ShowVersion(const std::string& version) {
  if (versionLabel) versionLabel->text = version;
}

// The button is usable only when both inputs exist and hold text; one empty field is enough to
// disable it.
void LoginPanel::ValidateUserPassword(const std::string&) {
  if (!loginButton) return;
  const bool filled =
      userNameField && passwordField && !userNameField->text().empty() && !passwordField->text().empty();
  loginButton->interactable = filled;
}

void LoginPanel::Login() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  app->UserLogin(userNameField ? userNameField->text() : "", passwordField ? passwordField->text() : "",
                 VumApp::UserLoginDelegate(this, &LoginPanel::GetUserSessionHandler));
  if (AlertPanel* alert = PanelFlow::alert())
    alert->Show(PanelFlow::Localized("LOGING_IN_POPUP_MESSAGE", LOGIN_SHEET), EAlertType::Progress, 0);
}

// Handles three outcomes. No reply means no connection, and the delayed Close leads to an offline
// start. An Ok status leads to an online start. With any other status the panel stays open for
// another try, as only the alert is hidden.
void LoginPanel::GetUserSessionHandler(std::optional<UserLoginData> userSessionData) {
  AlertPanel* alert = PanelFlow::alert();
  if (!userSessionData) {
    if (alert) alert->SetMessage(PanelFlow::Localized("ERROR_NO_INTERNET", LOGIN_SHEET), EAlertType::Error, true);
    invoke("Close", VumAppUI::ALERT_PANEL_READING_DELAY);
  } else if (userSessionData->s == static_cast<int>(VumApp::EUserSessionResult::Ok)) {
    if (alert) alert->SetMessage(PanelFlow::Localized(userSessionData->m, LOGIN_SHEET), EAlertType::Success, true);
    if (VumApp::isDebugOn()) engine::Log::info("Successful login");
    // Both flags are set before the delayed Hide, since OnHide reads them when the panel goes.
    initialize = true;
    internetAvailable = true;
    invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
  } else {
    if (alert) alert->SetMessage(PanelFlow::Localized(userSessionData->m, LOGIN_SHEET), EAlertType::Error, true);
    if (VumApp::isDebugOn()) engine::Log::info("Unsuccesfull login: " + userSessionData->m.value_or(""));
  }
  if (alert) alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
}

void LoginPanel::MoveTo(PanelBase* panel, const char* name) {
  // A value of true left by an earlier log-in or Close would make OnHide start a session during
  // the move.
  initialize = false;
  Hide();
  if (panelLogin) panelLogin->setActive(false);
  PanelFlow::ShowPanel(panel, name, 0.5f);
}

void LoginPanel::RecoverPassword() {
  VumAppUI* ui = VumAppUI::Instance();
  MoveTo(ui ? ui->resetPasswordPanel.get() : nullptr, "password recovery panel");
}

void LoginPanel::Register() {
  VumAppUI* ui = VumAppUI::Instance();
  MoveTo(ui ? ui->registerPanel.get() : nullptr, "registration panel");
}

void LoginPanel::DeleteUser() {
  VumAppUI* ui = VumAppUI::Instance();
  MoveTo(ui ? ui->deleteUserPanel.get() : nullptr, "account deletion panel");
}

void LoginPanel::Close() {
  // Unlike MoveTo, closing counts as a decision to go on, so OnHide calls StartSession(false).
  initialize = true;
  internetAvailable = false;
  Hide();
}

void LoginPanel::OnHide() {
  if (!initialize) return;
  PanelFlow::StartSession(internetAvailable);
  if (panelLogin) panelLogin->setActive(false);
}

}  // namespace Qerto::Framework::UI
