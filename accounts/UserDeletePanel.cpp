/*
 * Has VumApp delete the account whose name and password are typed in, after a confirmation, and
 * leads back to the log-in panel. The delete button opens the dialog through showAlert, accepting
 * it runs Delete, and the reply arrives in GetUserSessionHandler. Success returns to the log-in
 * panel at once, a missing reply does so after the reading delay, and a refusal leaves the panel
 * open for another try.
 */
#include "accounts/UserDeletePanel.h"

#include "accounts/LoginPanel.h"
#include "accounts/PanelFlow.h"
#include "engine/core/Log.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* DELETE_SHEET = "DELETE_USER_PANEL";

}  // namespace

UserDeletePanel::UserDeletePanel() {
  expose("Close", [this] { Close(); });
}

void UserDeletePanel::OnStart() {
  if (passwordField) passwordField->contentType = engine::canvas::InputContentType::Password;
}

void UserDeletePanel::OnShow() {
  if (closeButton) closeButton->object().setActive(true);
  if (panelDeleteUser) panelDeleteUser->setActive(true);
  // Text may remain from an earlier showing, so the button's state is worked out again here; the
  // argument is ignored.
  ValidateUserPassword("");
}

void UserDeletePanel::ValidateUserPassword(const std::string&) {
  if (!deleteButton) return;
  // The references are tested before their texts are read, and a missing input keeps the button
  // off.
  deleteButton->interactable =
      userNameField && passwordField && !userNameField->text().empty() && !passwordField->text().empty();
}

void UserDeletePanel::showAlert() {
  // Without a dialog the request is not sent: the error line is the only effect, and the
  // confirmation is not skipped.
  if (alertPanel)
    alertPanel->Show(0.5f);
  else
    engine::Log::error("UserDeletePanel '" + object().path() + "' has no confirmation dialog");
}

void UserDeletePanel::Delete() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  // The inputs are read when the dialog is accepted, not when it was opened. The answer comes in
  // the form of a log-in reply, which is why the handler takes UserLoginData.
  app->DeleteUser(userNameField ? userNameField->text() : "", passwordField ? passwordField->text() : "",
                  VumApp::UserLoginDelegate(this, &UserDeletePanel::GetUserSessionHandler));
  // Two different alerts: alertPanel is the confirmation dialog, while PanelFlow::alert() shows
  // the progress and later the result.
  if (alertPanel) alertPanel->Hide();
  if (AlertPanel* alert = PanelFlow::alert())
    alert->Show(PanelFlow::Localized("LOGING_IN_POPUP_MESSAGE", DELETE_SHEET), EAlertType::Progress, 0);
}

void UserDeletePanel::GetUserSessionHandler(std::optional<UserLoginData> userSessionData) {
  AlertPanel* alert = PanelFlow::alert();
  if (!userSessionData) {
    if (alert) alert->SetMessage(PanelFlow::Localized("ERROR_NO_INTERNET", DELETE_SHEET), EAlertType::Error, true);
    invoke("Close", VumAppUI::ALERT_PANEL_READING_DELAY);
  } else if (userSessionData->s == static_cast<int>(VumApp::EUserSessionResult::Ok)) {
    if (alert) alert->SetMessage(PanelFlow::Localized(userSessionData->m, DELETE_SHEET), EAlertType::Success, true);
    // Set before BackToLogin hides the panel, because OnHide passes this flag on to
    // PanelFlow::StartSession.
    internetAvailable = true;
    BackToLogin();
  } else {
    if (alert) alert->SetMessage(PanelFlow::Localized(userSessionData->m, DELETE_SHEET), EAlertType::Error, true);
    const std::string m = userSessionData->m.value_or("");
    engine::Log::info(m);
    if (VumApp::isDebugOn()) engine::Log::info("Unsuccesfull login: " + m);
  }
  if (alert) alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
}

void UserDeletePanel::Close() { BackToLogin(); }

void UserDeletePanel::BackToLogin() {
  Hide();
  if (panelDeleteUser) panelDeleteUser->setActive(false);
  VumAppUI* ui = VumAppUI::Instance();
  PanelFlow::ShowPanel(ui ? ui->loginPanel.get() : nullptr, "log-in panel", 0.5f);
}

void UserDeletePanel::OnHide() {
  // With initialize left at its default of false, hiding starts no session.
  if (!initialize) return;
  PanelFlow::StartSession(internetAvailable);
  if (panelDeleteUser) panelDeleteUser->setActive(false);
}

}  // namespace Qerto::Framework::UI
