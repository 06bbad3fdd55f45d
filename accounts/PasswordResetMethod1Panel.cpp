/*
 * Offers the account's security questions with their possible answers and sends the chosen pair
 * for checking. SetData fills the question list, and SetMethod1Question refills the answer list
 * whenever the question changes. Because some questions may be left out, questionPositions_
 * translates a dropdown index into the place in the server's list, which both the answer lookup
 * and the submitted question number rely on. The reply goes to PasswordResetPanel, which opens the
 * new-password step if it accepts the answer.
 */
#include "accounts/PasswordResetMethod1Panel.h"

#include "accounts/PanelFlow.h"
#include "accounts/PasswordResetPanel.h"
#include "accounts/WholeNumber.h"
#include "localization/QertoLocalize.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Localization::QertoLocalize;
using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* RESET_METHOD1_SHEET = "PASSWORD_RESET_PANEL";

// Writes the caption of a dropdown again in the current language.
void Relocalize(engine::canvas::Dropdown* dropdown) {
  if (!dropdown) return;
  if (auto* label = dropdown->object().getComponentInChildren<QertoLocalize>(true)) label->Localize();
}

}  // namespace

void PasswordResetMethod1Panel::SetData(const RecoverProcessBeginData& recoverProcessData) {
  Relocalize(method1QuestionDropdown.get());
  // The positions and the dropdown options are cleared and filled together, so that index i of one
  // always matches index i of the other.
  questionPositions_.clear();
  if (method1QuestionDropdown) method1QuestionDropdown->clearOptions();
  if (recoverProcessData.qs) {
    const auto& questions = *recoverProcessData.qs;
    for (size_t i = 0; i < questions.size(); ++i) {
      // Null or withheld questions take no dropdown entry. If only the first of four is withheld,
      // questionPositions_ becomes {1, 2, 3}.
      if (!questions[i] || !IsOffered(questions[i]->status)) continue;
      questionPositions_.push_back(static_cast<int>(i));
      if (method1QuestionDropdown) method1QuestionDropdown->addOptions({questions[i]->question.value_or("")});
    }
  }
  // Must be assigned before SetMethod1Question below, which reads these lists.
  answers = {recoverProcessData.n1, recoverProcessData.n2, recoverProcessData.n3, recoverProcessData.n4};
  // The first question comes selected without a change event, so its answers are listed here;
  // otherwise the answer list would still hold a former search's answers.
  SetMethod1Question(method1QuestionDropdown ? method1QuestionDropdown->value() : -1);
}

void PasswordResetMethod1Panel::SetMethod1Question(int index) {
  Relocalize(method1AnswerDropdown.get());
  if (method1AnswerDropdown) method1AnswerDropdown->clearOptions();
  // The answers belong to the question's place in the server's list, not to its place among the
  // offered questions.
  const bool chosen = index >= 0 && index < static_cast<int>(questionPositions_.size());
  // With positions {1, 2, 3}, index 0 gives position 1 and so the list n2. An index out of range
  // gives answers.size(), which fails the next check and leaves the answer list empty.
  const size_t position = chosen ? static_cast<size_t>(questionPositions_[index]) : answers.size();
  if (position < answers.size() && answers[position] && method1AnswerDropdown) {
    for (const auto& entry : *answers[position])
      if (entry && IsOffered(entry->status)) method1AnswerDropdown->addOptions({entry->answer.value_or("")});
  }
  // The answer list has just been replaced, so the continue button must be judged again.
  ValidateData();
}

void PasswordResetMethod1Panel::ValidateData() {
  if (!method1QuestionContinueButton) return;
  method1QuestionContinueButton->interactable = method1QuestionDropdown && method1QuestionDropdown->hasSelection() &&
                                                method1AnswerDropdown && method1AnswerDropdown->hasSelection();
}

void PasswordResetMethod1Panel::PasswordResetContinue() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  if (AlertPanel* alert = PanelFlow::alert())
    alert->Show(PanelFlow::Localized("POPUP_MESSAGE_VERIFYING", RESET_METHOD1_SHEET), EAlertType::Progress, 0);
  PasswordResetPanel* recovery = PasswordResetPanel::Current();
  const int chosen = method1QuestionDropdown ? method1QuestionDropdown->value() : -1;
  // Question numbers sent to the server count from 1 in its own list: with positions {1, 2, 3},
  // choosing the first entry sends 2. Without a selection, -1 becomes 0.
  const int questionID =
      chosen >= 0 && chosen < static_cast<int>(questionPositions_.size()) ? questionPositions_[chosen] + 1 : chosen + 1;
  const std::string answer = method1AnswerDropdown ? method1AnswerDropdown->selectedText().value_or("") : "";
  app->PasswordResetEndMethod1(
      recovery ? recovery->userName() : "", questionID, answer,
      VumApp::RecoverProcessEndDelegate(this, &PasswordResetMethod1Panel::PasswordResetEndMethod1Handler));
}

void PasswordResetMethod1Panel::PasswordResetEndMethod1Handler(
    std::optional<RecoverProcessEndData> recoverProcessEndData) {
  if (!recoverProcessEndData) {
    PasswordResetPanel::ShowNoConnection();
    return;
  }
  if (AlertPanel* alert = PanelFlow::alert()) alert->Hide();
  PasswordResetPanel* recovery = PasswordResetPanel::Current();
  // TakeAnswer stores the player's id and opens the new-password panel when it returns true, so
  // this panel only has to hide. Otherwise the error task shows the reason and hides it later.
  if (recovery && recovery->TakeAnswer(*recoverProcessEndData))
    Hide();
  else
    startTask(ErrorTask(PasswordResetPanel::AnswerErrorText(*recoverProcessEndData)));
  if (panel1Method) panel1Method->setActive(false);
}

// The user goes back to the find-user panel and searches again.
engine::Task PasswordResetMethod1Panel::ErrorTask(std::string message) {
  // The message is a by-value parameter and so lives in the coroutine's frame across this wait; a
  // reference to the caller's temporary would dangle.
  co_await engine::WaitSeconds{0.5};
  if (AlertPanel* alert = PanelFlow::alert()) {
    alert->Show(message, EAlertType::Error, 0);
    alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
  }
  invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
}

}  // namespace Qerto::Framework::UI
