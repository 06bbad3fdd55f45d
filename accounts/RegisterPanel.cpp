/*
 * Collects the data of a new account, keeps the question and gender lists in the language of the
 * panel's label, and sends the registration through VumApp. OnStart asks for the question catalog;
 * its reply fills the dropdown and questionPositions_ together, and Register uses that list to
 * turn the dropdown's choice back into a catalog place. The input handlers end in ValidateData,
 * which works out anew from the current inputs whether the button acts. The registration reply
 * either leads on to the log-in panel or leaves this one open with its inputs as they were.
 */
#include "accounts/RegisterPanel.h"

#include <any>

#include "accounts/LoginPanel.h"
#include "accounts/PanelFlow.h"
#include "accounts/TermsAndPrivacyPanel.h"
#include "accounts/WholeNumber.h"
#include "engine/canvas/Text.h"
#include "engine/core/Log.h"
#include "localization/QertoLocalize.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::VumApp;

namespace {

constexpr const char* REGISTER_SHEET = "REGISTER_PANEL";
constexpr const char* REGISTERING = "Registrando...";

}  // namespace

// The order within each list matters: entry i must mean the same in the four languages, because
// the catalog is matched by position and a language switch keeps the chosen index. The question
// lists must also stay equally long, since FollowLanguage applies positions found with one list to
// another without a bounds check.
RegisterPanel::RegisterPanel()
    : QuestionEn{"What is your mom's name?", "What is your dad's name?", "How would you name your pet?",
                 "What's the name of your school?"},
      QuestionEs{"¿Cual es el nombre de tu mamá?", "¿Cual es el nombre de tu papá?",
                 "¿Que nombre le pondrías a tu mascota?", "¿Cual es el nombre de tu escuela?"},
      QuestionFr{"Comment s'appelle ta maman?", "Comment s'appelle ton papa?",
                 "Comment appellerais-tu ton animal de compagnie?", "Quel est le nom de ton école?"},
      QuestionPt{"Qual é o nome da sua mãe?", "Qual é o nome da sua pai?",
                 "Que nome você daria ao seu animal de estimação?", "Qual é o nome da sua escola?"},
      GenderEn{"Boy", "Girl"},
      GenderEs{"Niño", "Niña"},
      GenderFr{"Garçon", "Fille"},
      GenderPt{"Garoto", "Menina"} {
  expose("Close", [this] { Close(); });
  exposeWithArgument("QertoChangedLanguage", [this](const std::any&) { QertoChangedLanguage(); });
}

void RegisterPanel::OnStart() {
  for (auto* field : {passwordField.get(), confirmPasswordField.get()})
    if (field) field->contentType = engine::canvas::InputContentType::Password;
  if (VumApp* app = VumApp::Instance())
    app->GetSecurityQuestions(VumApp::SecurityQuestionsDelegate(this, &RegisterPanel::GetSecurityQuestionsHandler));
  // The gender words need no reply from the server, so they are filled here even when there is no
  // VumApp.
  GetGenderHandler();
}

void RegisterPanel::OnShow() {
  // Close, ShowPrivacyPolicy and a successful registration switch panelRegister off, so each
  // showing has to switch it on again.
  if (panelRegister) panelRegister->setActive(true);
  FollowLanguage();
  ValidateData();
}

void RegisterPanel::QertoChangedLanguage() {
  // The panel hears of the switch before the label that tells its language is written again.
  if (languajePanel)
    if (auto* word = languajePanel->getComponentInChildren<Localization::QertoLocalize>(true)) word->Localize();
  // Must come after Localize: listLanguage reads the label's text, and with the old word still
  // there FollowLanguage would see no change and keep the lists as they are.
  FollowLanguage();
}

// Refills a list when the label's language differs from the one it was last filled in. Each list
// remembers its own language, since the genders are filled at start and the questions when the
// catalog arrives, and the label may change in between.
void RegisterPanel::FollowLanguage() {
  const ListLanguage language = listLanguage();
  auto refill = [](engine::canvas::Dropdown* dropdown, const std::vector<std::string>& texts) {
    if (!dropdown) return;
    // The index is read before setOptions replaces the entries and is put back without notifying,
    // so a refill does not pass for a choice by the user. From "Girl" at index 1 the selection
    // moves to "Menina" at index 1; a negative index means there is nothing to restore.
    const int chosen = dropdown->value();
    dropdown->setOptions(texts);
    if (chosen >= 0) dropdown->setValueWithoutNotify(chosen);
  };
  if (language != gendersLanguage_) {
    gendersLanguage_ = language;
    refill(genderDropdown.get(), genders(language));
  }
  if (language != questionsLanguage_) {
    questionsLanguage_ = language;
    // Built from questionPositions_ and not from the whole list, so that each dropdown index keeps
    // standing for the same catalog entry. Before the catalog has arrived the positions are empty,
    // and so is the refilled list.
    std::vector<std::string> offered;
    for (int position : questionPositions_) offered.push_back(questions(language)[static_cast<size_t>(position)]);
    refill(recoverPasswordQuestionDropdown.get(), offered);
  }
}

// The language is told by an exact match with the label's word for password, so these literals
// must change along with the localized texts. A missing label or any other word counts as English.
RegisterPanel::ListLanguage RegisterPanel::listLanguage() const {
  const engine::canvas::Text* label =
      languajePanel ? languajePanel->getComponentInChildren<engine::canvas::Text>(true) : nullptr;
  const std::string word = label ? label->text : "";
  if (word == "Contraseña") return ListLanguage::Es;
  if (word == "Mot de passe") return ListLanguage::Fr;
  if (word == "Senha") return ListLanguage::Pt;
  return ListLanguage::En;
}

const std::vector<std::string>& RegisterPanel::questions(ListLanguage language) const {
  switch (language) {
    case ListLanguage::Es:
      return QuestionEs;
    case ListLanguage::Fr:
      return QuestionFr;
    case ListLanguage::Pt:
      return QuestionPt;
    case ListLanguage::En:
      break;
  }
  return QuestionEn;
}

const std::vector<std::string>& RegisterPanel::genders(ListLanguage language) const {
  switch (language) {
    case ListLanguage::Es:
      return GenderEs;
    case ListLanguage::Fr:
      return GenderFr;
    case ListLanguage::Pt:
      return GenderPt;
    case ListLanguage::En:
      break;
  }
  return GenderEn;
}

void RegisterPanel::GetGenderHandler() {
  if (!genderDropdown) return;
  // Noted together with the filling, because FollowLanguage compares against it to decide on a
  // refill.
  gendersLanguage_ = listLanguage();
  genderDropdown->clearOptions();
  genderDropdown->addOptions(genders(gendersLanguage_));
}

void RegisterPanel::GetSecurityQuestionsHandler(std::optional<SecurityCuestionData> securityQuestionData) {
  // Without a reply the list and its positions stay as they were; a reply without a catalog
  // empties both.
  if (!securityQuestionData) return;
  questionPositions_.clear();
  if (recoverPasswordQuestionDropdown) recoverPasswordQuestionDropdown->clearOptions();
  questionsLanguage_ = listLanguage();
  const auto& builtIn = questions(questionsLanguage_);
  if (securityQuestionData->cat_question) {
    const auto& catalog = *securityQuestionData->cat_question;
    // The server says which questions are offered; their texts are the panel's own, by position.
    for (size_t i = 0; i < catalog.size() && i < builtIn.size(); ++i) {
      // Dropdown entry k must belong to questionPositions_[k], so a skipped entry is left out of
      // both. With the second of three catalog entries not offered, the positions become {0, 2}
      // and the dropdown shows the first and third built-in texts. Catalog entries beyond the
      // built-in texts are ignored by the loop's bound.
      if (!catalog[i] || !IsOffered(catalog[i]->status)) continue;
      questionPositions_.push_back(static_cast<int>(i));
      if (recoverPasswordQuestionDropdown) recoverPasswordQuestionDropdown->addOptions({builtIn[i]});
    }
  }
  ValidateData();
}

std::string RegisterPanel::textOf(const engine::Ref<engine::canvas::InputField>& field) {
  return field ? field->text() : std::string();
}

// Tests that the inputs are filled, not what they hold; the warnings are raised apart from it and
// do not change the result. An input that is not wired up reads as empty through textOf and so
// keeps the button off.
void RegisterPanel::ValidateData() {
  if (!registerButton) return;
  const bool texts = !textOf(userNameField).empty() && !textOf(passwordField).empty() &&
                     !textOf(confirmPasswordField).empty() && !textOf(ageField).empty() &&
                     !textOf(recoverPasswordAnswerField).empty();
  const bool choices = recoverPasswordQuestionDropdown && recoverPasswordQuestionDropdown->hasSelection() &&
                       genderDropdown && genderDropdown->hasSelection();
  const bool accepted = privacyPolicyToggle && privacyPolicyToggle->isOn();
  registerButton->interactable = texts && choices && accepted;
}

void RegisterPanel::Warn(const char* key) {
  AlertPanel* alert = PanelFlow::alert();
  if (!alert) return;
  alert->Show(PanelFlow::Localized(key, REGISTER_SHEET), EAlertType::Error, 0);
  // Scheduled on the alert and not on this panel, because it is the alert's own Hide that has to
  // run.
  alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
}

void RegisterPanel::ValidateUser(const std::string&) { ValidateData(); }

void RegisterPanel::ValidatePassword(const std::string&) {
  const std::string user = textOf(userNameField);
  if (!user.empty() && user == textOf(passwordField)) Warn("ERROR_SAME_NAME_PASSWORD");
  ValidateData();
}

void RegisterPanel::ValidatePasswordConfirmation(const std::string&) {
  const std::string password = textOf(passwordField);
  const std::string confirmation = textOf(confirmPasswordField);
  // Waits until both inputs hold text, so filling in the first one does not warn about the still
  // empty second.
  if (!password.empty() && !confirmation.empty() && password != confirmation) Warn("ERROR_NO_MATCHING_PASSWORDS");
  ValidateData();
}

// The checks run from form to value, and the first that fails gives the one warning: "abc" is no
// whole number, "100" is too long, "3" is out of range, "4" passes. The length is that of the text
// as typed, so "007" is too long although it parses as 7. An empty input gives no warning.
void RegisterPanel::ValidateAge(const std::string&) {
  const std::string age = textOf(ageField);
  if (!age.empty()) {
    const std::optional<int> years = ParseWholeNumber(age);
    if (!years)
      Warn("ERROR_VALID_INT_AGE");
    else if (engine::canvas::utf8Length(age) > 2)
      Warn("ERROR_LENGTH_AGE");
    else if (*years <= 3)
      Warn("ERROR_RANGE_AGE");
  }
  ValidateData();
}

void RegisterPanel::ValidatePasswordRecoveryAnswer(const std::string&) { ValidateData(); }

void RegisterPanel::AcceptProvacyPolicy(bool) { ValidateData(); }

void RegisterPanel::SetPasswordRecoveryQuestion(int index) {
  engine::Log::info("indexQuestion: " + std::to_string(index));
  ValidateData();
}

void RegisterPanel::SetGender(int index) {
  engine::Log::info("indexQuestion: " + std::to_string(index));
  ValidateData();
}

void RegisterPanel::ShowPrivacyPolicy() {
  Hide();
  if (panelRegister) panelRegister->setActive(false);
  if (panelpt) panelpt->setActive(true);
  if (scrollPanelTerms) scrollPanelTerms->setActive(true);
  if (scrollPanelPrivacy) scrollPanelPrivacy->setActive(false);
  VumAppUI* ui = VumAppUI::Instance();
  PanelFlow::ShowPanel(ui ? ui->privacyPolicyPanel.get() : nullptr, "terms and privacy panel", 0.5f);
}

void RegisterPanel::Register() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  // The server knows the question by its place in the catalog, which is not the place among the
  // offered ones once an entry was skipped.
  const int chosen = recoverPasswordQuestionDropdown ? recoverPasswordQuestionDropdown->value() : -1;
  // Catalog places are sent counting from 1. With positions {0, 2}, the second entry has chosen =
  // 1, position 2, and is sent as 3. An index without a recorded position is sent as itself plus
  // one, so no selection, -1, becomes 0.
  const int questionIndex =
      chosen >= 0 && chosen < static_cast<int>(questionPositions_.size()) ? questionPositions_[chosen] + 1 : chosen + 1;
  // Also counted from 1: the first gender word is sent as 1, the second as 2, and no selection as
  // 0.
  const int gender = (genderDropdown ? genderDropdown->value() : -1) + 1;
  app->UserRegistration(textOf(userNameField), textOf(passwordField), textOf(confirmPasswordField), questionIndex,
                        textOf(recoverPasswordAnswerField), gender, textOf(ageField),
                        privacyPolicyToggle && privacyPolicyToggle->isOn(),
                        VumApp::UserRegistrationDelegate(this, &RegisterPanel::GetUserRegistrationHandler));
  // No Hide is scheduled here: the progress alert stays up until GetUserRegistrationHandler
  // replaces its message and schedules the hiding.
  if (AlertPanel* alert = PanelFlow::alert()) alert->Show(REGISTERING, EAlertType::Progress, 0);
}

// Replaces the progress message in each of its three outcomes: no reply, success, or a refusal
// with the server's text. The panel is left on success alone, so after the other two the user can
// correct the inputs and try again.
void RegisterPanel::GetUserRegistrationHandler(std::optional<UserRegistrationData> userRegistrationData) {
  AlertPanel* alert = PanelFlow::alert();
  if (!userRegistrationData) {
    if (alert) alert->SetMessage(PanelFlow::Localized("ERROR_NO_INTERNET", REGISTER_SHEET), EAlertType::Error, true);
  } else if (userRegistrationData->s == static_cast<int>(VumApp::EUserRegistrationResult::Ok)) {
    if (alert)
      alert->SetMessage(PanelFlow::Localized(userRegistrationData->m, REGISTER_SHEET), EAlertType::Success, true);
    // The content disappears at once, while the panel's own Hide waits for the reading delay of
    // the success message.
    if (panelRegister) panelRegister->setActive(false);
    invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
    VumAppUI* ui = VumAppUI::Instance();
    LoginPanel* login = ui ? ui->loginPanel.get() : nullptr;
    if (login) {
      // Emptied so that the log-in panel does not open with a name and password from an earlier
      // use.
      if (login->userNameField) login->userNameField->setText("");
      if (login->passwordField) login->passwordField->setText("");
    }
    PanelFlow::ShowPanel(login, "log-in panel", 2.0f);
  } else {
    if (alert)
      alert->SetMessage(PanelFlow::Localized(userRegistrationData->m, REGISTER_SHEET), EAlertType::Error, true);
  }
  if (alert) alert->invoke("Hide", VumAppUI::ALERT_PANEL_READING_DELAY);
}

void RegisterPanel::Close() {
  Hide();
  if (panelRegister) panelRegister->setActive(false);
  VumAppUI* ui = VumAppUI::Instance();
  PanelFlow::ShowPanel(ui ? ui->loginPanel.get() : nullptr, "log-in panel", 0.5f);
}

}  // namespace Qerto::Framework::UI
