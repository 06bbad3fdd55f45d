/*
 * Starts password recovery by user name and holds the state that its later steps share. FindUser
 * asks the server, and PasswordResetStartHandler opens the one-question or the three-answer panel
 * according to the reply's tq. Those panels reach back through Current for the user name and for
 * TakeAnswer, which stores the player's id in the static userID and opens the new-password panel.
 * The id is cleared when recovery succeeds or is closed, so it never outlasts the flow that set
 * it.
 */
#include "accounts/PasswordResetPanel.h"

#include "accounts/LoginPanel.h"
#include "accounts/PanelFlow.h"
#include "accounts/PasswordResetMethod1Panel.h"
#include "accounts/PasswordResetMethod2Panel.h"
#include "accounts/PasswordResetNewPasswordPanel.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* RESET_SHEET = "PASSWORD_RESET_PANEL";
constexpr int RECOVER_OK = static_cast<int>(VumApp::ERecoverProcessResult::Ok);
constexpr int RECOVER_WITHOUT_DATA = static_cast<int>(VumApp::ERecoverProcessResult::NonExistingUser);

}  // namespace

// The value itself carries nothing; initializing this static member registers the reset that
// clears userID, which would otherwise outlive the panel objects.
const bool PasswordResetPanel::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] { userID.clear(); });
  return true;
}();

PasswordResetPanel::PasswordResetPanel() {
  expose("Close", [this] { Close(); });
}

void PasswordResetPanel::OnShow() {
  if (panelPasswordReset) panelPasswordReset->setActive(true);
  if (userNameField) userNameField->setText("");
  // Emptying the name must also disable the find button, which this call does.
  ValidateUser("");
}

// The method panels send this text with their answers, so the field must keep the name that was
// searched until recovery ends.
std::string PasswordResetPanel::userName() const { return userNameField ? userNameField->text() : std::string(); }

void PasswordResetPanel::ValidateUser(const std::string&) {
  if (findUserButton) findUserButton->interactable = !userName().empty();
}

void PasswordResetPanel::FindUser() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  app->PasswordResetStart(userName(),
                          VumApp::RecoverProcessBeginDelegate(this, &PasswordResetPanel::PasswordResetStartHandler));
  if (AlertPanel* alert = PanelFlow::alert())
    alert->Show(PanelFlow::Localized("POPUP_MESSAGE_FIND_USER", RESET_SHEET), EAlertType::Progress, 0);
}

// Handles the find-user reply in order: no connection, a positive reply lacking its data, a
// refusal, and finally the choice of method. Only the last closes the alert at once; the others
// leave a message to read.
void PasswordResetPanel::PasswordResetStartHandler(std::optional<RecoverProcessBeginData> recoverProcessBeginData) {
  if (!recoverProcessBeginData) {
    ShowNoConnection();
    return;
  }
  AlertPanel* alert = PanelFlow::alert();
  RecoverProcessBeginData& reply = *recoverProcessBeginData;
  // A positive reply is usable only with its lists: tq 1 needs qs and tq 2 needs a2. For example,
  // tq 1 without qs is turned into an error here, so the refusal branch below shows it and no
  // empty panel opens.
  if (reply.s == RECOVER_OK && ((reply.tq == 1 && !reply.qs) || (reply.tq == 2 && !reply.a2))) {
    reply.s = RECOVER_WITHOUT_DATA;
    reply.m = PanelFlow::Localized("ERROR_806", RESET_SHEET);
  }
  if (reply.s != RECOVER_OK) {
    // The find-user step shows the server's text as it came.
    if (alert) {
      alert->SetMessage(reply.m.value_or(""), EAlertType::Error, false);
      alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
    }
    return;
  }
  if (alert) alert->Hide();
  if (reply.tq == 1) {
    // The panel appears after a delay, while SetData is called straight away to fill its lists.
    PanelFlow::ShowPanel(method1Panel.get(), "one-question recovery panel", 0.5f);
    if (panelMethod1) panelMethod1->setActive(true);
    if (method1Panel) method1Panel->SetData(reply);
  } else if (reply.tq == 2) {
    PanelFlow::ShowPanel(method2Panel.get(), "three-answer recovery panel", 0.5f);
    if (panelMethod2) panelMethod2->setActive(true);
    if (method2Panel) method2Panel->SetData(reply);
  }
}

PasswordResetPanel* PasswordResetPanel::Current() {
  VumAppUI* ui = VumAppUI::Instance();
  PasswordResetPanel* panel = ui ? ui->resetPasswordPanel.get() : nullptr;
  if (!panel) engine::Log::error("The layout has no password recovery panel");
  return panel;
}

bool PasswordResetPanel::TakeAnswer(const RecoverProcessEndData& reply) {
  // An absent id reads as empty and is refused, which is what makes dereferencing it on the next
  // line valid. On false, userID is unchanged and the caller reports the error.
  if (reply.s != RECOVER_OK || !reply.player_data || reply.player_data->id.value_or("").empty()) return false;
  userID = *reply.player_data->id;
  PanelFlow::ShowPanel(newPasswordPanel.get(), "new-password panel", 0.5f);
  return true;
}

std::string PasswordResetPanel::AnswerErrorText(const RecoverProcessEndData& reply) {
  // Also for an 800 that names no player: the server answered, so its text is what the user reads.
  return PanelFlow::Localized(reply.m, RESET_SHEET);
}

// Turns the open progress alert into an error and later hides it. No panel is hidden, so the user
// can repeat the step that failed.
void PasswordResetPanel::ShowNoConnection() {
  AlertPanel* alert = PanelFlow::alert();
  if (!alert) return;
  alert->SetMessage(PanelFlow::Localized("ERROR_NO_INTERNET", RESET_SHEET), EAlertType::Error, true);
  alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
}

void PasswordResetPanel::Close() {
  // Leaving recovery drops the accepted player, so a later password change needs a new correct
  // answer.
  userID.clear();
  Hide();
  if (panelPasswordReset) panelPasswordReset->setActive(false);
  VumAppUI* ui = VumAppUI::Instance();
  PanelFlow::ShowPanel(ui ? ui->loginPanel.get() : nullptr, "log-in panel", 0.5f);
}

}  // namespace Qerto::Framework::UI
