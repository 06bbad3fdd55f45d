/*
 * Fills three answer dropdowns from the server's lists and sends the ids of the chosen entries for
 * checking. SetData builds choiceIds_ in step with the dropdown options, and PasswordResetContinue
 * uses it to turn each selected index back into an id. The continue button depends on
 * ValidateUserData, which runs on show and after the lists are filled. PasswordResetPanel judges
 * the reply and opens the new-password step on success.
 */
#include "accounts/PasswordResetMethod2Panel.h"

#include "accounts/PanelFlow.h"
#include "accounts/PasswordResetPanel.h"
#include "localization/QertoLocalize.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Localization::QertoLocalize;
using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* RESET_METHOD2_SHEET = "PASSWORD_RESET_PANEL";

}  // namespace

void PasswordResetMethod2Panel::OnShow() { ValidateUserData(); }

void PasswordResetMethod2Panel::ValidateUserData() {
  if (!method2QuestionContinueButton) return;
  // Starts false for an empty list, since the loop would otherwise find nothing missing and enable
  // the button.
  bool all = !method2AnswerDropdowns.empty();
  for (const auto& dropdown : method2AnswerDropdowns)
    if (!dropdown || !dropdown->hasSelection()) all = false;
  method2QuestionContinueButton->interactable = all;
}

void PasswordResetMethod2Panel::SetData(const RecoverProcessBeginData& recoverProcessData) {
  answers = {recoverProcessData.a1, recoverProcessData.a2, recoverProcessData.a3};
  // One id list per dropdown, also for null ones, so that index k means the same in both vectors.
  // Ids of a former search are dropped here.
  choiceIds_.assign(method2AnswerDropdowns.size(), {});
  for (size_t k = 0; k < method2AnswerDropdowns.size(); ++k) {
    engine::canvas::Dropdown* dropdown = method2AnswerDropdowns[k].get();
    if (!dropdown) continue;
    if (auto* label = dropdown->object().getComponentInChildren<QertoLocalize>(true)) label->Localize();
    dropdown->clearOptions();
    if (k >= answers.size() || !answers[k]) continue;
    // Every answer is offered here, whatever its status; the server mixes the right one in.
    for (const auto& entry : *answers[k]) {
      // A null entry is skipped for both the ids and the options, which keeps their indexes equal.
      // Entries with ids "a" and "c" around a null give {"a", "c"}, so selecting index 1 sends
      // "c".
      if (!entry) continue;
      choiceIds_[k].push_back(entry->id.value_or(""));
      dropdown->addOptions({entry->answer.value_or("")});
    }
  }
  ValidateUserData();
}

void PasswordResetMethod2Panel::PasswordResetContinue() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  if (AlertPanel* alert = PanelFlow::alert())
    alert->Show(PanelFlow::Localized("POPUP_MESSAGE_VERIFYING", RESET_METHOD2_SHEET), EAlertType::Progress, 0);
  // A dropdown that is absent or has no valid selection leaves its text empty. The bounds in the
  // loop allow for fewer than three dropdowns and for SetData not having run.
  std::string chosen[3];
  for (size_t k = 0; k < 3 && k < method2AnswerDropdowns.size() && k < choiceIds_.size(); ++k) {
    const int index = method2AnswerDropdowns[k] ? method2AnswerDropdowns[k]->value() : -1;
    if (index >= 0 && index < static_cast<int>(choiceIds_[k].size())) chosen[k] = choiceIds_[k][index];
  }
  PasswordResetPanel* recovery = PasswordResetPanel::Current();
  app->PasswordResetEndMethod2(
      recovery ? recovery->userName() : "", chosen[0], chosen[1], chosen[2],
      VumApp::RecoverProcessEndDelegate(this, &PasswordResetMethod2Panel::PasswordResetEndMethod2Handler));
}

void PasswordResetMethod2Panel::PasswordResetEndMethod2Handler(
    std::optional<RecoverProcessEndData> recoverProcessEndData) {
  // Without a reply the panel stays as it is, so the same answers can be sent again.
  if (!recoverProcessEndData) {
    PasswordResetPanel::ShowNoConnection();
    return;
  }
  if (AlertPanel* alert = PanelFlow::alert()) alert->Hide();
  PasswordResetPanel* recovery = PasswordResetPanel::Current();
  if (recovery && recovery->TakeAnswer(*recoverProcessEndData)) {
    Hide();
    if (panel2Method) panel2Method->setActive(false);
  } else {
    startTask(ErrorTask(PasswordResetPanel::AnswerErrorText(*recoverProcessEndData)));
  }
}

// The user goes back to the find-user panel and searches again; the answers stay on screen
// until this panel goes.
engine::Task PasswordResetMethod2Panel::ErrorTask(std::string message) {
  // The message is held by value because the task outlives the caller's temporary text.
  co_await engine::WaitSeconds{0.5};
  if (AlertPanel* alert = PanelFlow::alert()) {
    alert->Show(message, EAlertType::Error, 0);
    alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
  }
  // Together with the first wait, the panel hides about three seconds after the task starts, which
  // leaves time to read the error.
  co_await engine::WaitSeconds{2.5};
  Hide();
}

}  // namespace Qerto::Framework::UI
