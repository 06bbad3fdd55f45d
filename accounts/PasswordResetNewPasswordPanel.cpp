/*
 * Sends the two typed passwords for the player held in PasswordResetPanel::userID, which
 * TakeAnswer must have set beforehand. On success PasswordResetHandler closes both recovery panels
 * after a delay, clears that id and schedules an emptied log-in panel. On a refusal the alert
 * shows the server's reason, and the id is kept for another try.
 */
#include "accounts/PasswordResetNewPasswordPanel.h"

#include "accounts/LoginPanel.h"
#include "accounts/PanelFlow.h"
#include "accounts/PasswordResetPanel.h"
#include "engine/core/Log.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* RESET_NEW_PASSWORD_SHEET = "PASSWORD_RESET_PANEL";
// Shared by the alert and both panels, so that they leave together once the success message has
// been shown.
constexpr float CLOSING_DELAY = 1.5f;

}  // namespace

void PasswordResetNewPasswordPanel::OnStart() {
  for (auto* field : {newPasswordField.get(), confirmNewPasswordField.get()})
    if (field) field->contentType = engine::canvas::InputContentType::Password;
}

void PasswordResetNewPasswordPanel::OnShow() {
  if (panelPasswordNew) panelPasswordNew->setActive(true);
  // Removes whatever an earlier recovery left typed in the fields.
  if (newPasswordField) newPasswordField->setText("");
  if (confirmNewPasswordField) confirmNewPasswordField->setText("");
}

void PasswordResetNewPasswordPanel::PasswordReset() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  // The two texts are passed on without being compared here; a mismatch comes back as a status
  // other than Ok.
  app->PasswordReset(PasswordResetPanel::userID, newPasswordField ? newPasswordField->text() : "",
                     confirmNewPasswordField ? confirmNewPasswordField->text() : "",
                     VumApp::PasswordResetDelegate(this, &PasswordResetNewPasswordPanel::PasswordResetHandler));
  if (AlertPanel* alert = PanelFlow::alert())
    alert->Show(PanelFlow::Localized("POPUP_MESSAGE_SENDING_NEW_PASSWORD", RESET_NEW_PASSWORD_SHEET),
                EAlertType::Progress, 0);
}

void PasswordResetNewPasswordPanel::PasswordResetHandler(std::optional<PasswordResetData> passwordResetData) {
  // No reply changes neither the id nor the fields, so the user can send the same passwords again.
  if (!passwordResetData) {
    PasswordResetPanel::ShowNoConnection();
    return;
  }
  if (passwordResetData->s != static_cast<int>(VumApp::EResetPasswordResult::Ok)) {
    if (VumApp::isDebugOn()) engine::Log::info("Password reset failed: " + passwordResetData->m.value_or(""));
    startTask(ErrorTask(PanelFlow::Localized(passwordResetData->m, RESET_NEW_PASSWORD_SHEET)));
    return;
  }
  AlertPanel* alert = PanelFlow::alert();
  if (alert) {
    alert->SetMessage(PanelFlow::Localized(passwordResetData->m, RESET_NEW_PASSWORD_SHEET), EAlertType::Success, true);
    alert->invoke("Hide", CLOSING_DELAY);
  }
  // The find-user panel is still part of this flow and is hidden with the same delay as this one.
  if (PasswordResetPanel* recovery = PasswordResetPanel::Current()) recovery->invoke("Hide", CLOSING_DELAY);
  invoke("Hide", CLOSING_DELAY);
  if (panelPRP) panelPRP->setActive(false);
  if (panelPasswordNew) panelPasswordNew->setActive(false);
  // The recovery is over: nothing may set this player's password again from here.
  PasswordResetPanel::userID.clear();
  VumAppUI* ui = VumAppUI::Instance();
  LoginPanel* login = ui ? ui->loginPanel.get() : nullptr;
  if (login) {
    // The old password no longer applies, so the log-in form starts empty. The login pointer may
    // be null, in which case ShowPanel below logs the missing panel.
    if (login->userNameField) login->userNameField->setText("");
    if (login->passwordField) login->passwordField->setText("");
  }
  // The 2.0 delay is longer than CLOSING_DELAY, so the log-in panel appears about half a second
  // after the recovery panels are told to hide.
  PanelFlow::ShowPanel(login, "log-in panel", 2.0f);
  if (VumApp::isDebugOn()) engine::Log::info("Password reset sucessful");
}

// The panel stays for another try.
engine::Task PasswordResetNewPasswordPanel::ErrorTask(std::string message) {
  // The text is a by-value parameter, so it stays valid while the task is suspended.
  co_await engine::WaitSeconds{0.5};
  if (AlertPanel* alert = PanelFlow::alert()) {
    alert->Show(message, EAlertType::Error, 0);
    alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
  }
}

}  // namespace Qerto::Framework::UI
