#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// Creates an account: user name, password twice, a security question with its answer, gender,
// age and the privacy policy. The questions and gender words are built in, in four languages; the
// server's catalog only says which questions are offered. Reached from the log-in panel and
// returning to it; the new account logs in there.
//
// The warnings (same name and password, age, differing passwords) are meant for the end of an
// edit: bind their handlers to the inputs' end-edit events and ValidateData to the value events,
// so the button follows every keystroke while a warning does not interrupt the typing.
class RegisterPanel : public PanelBase {
 public:
  using SecurityCuestionData = Qerto::Framework::Managers::VumAppTypes::SecurityCuestionData;
  using UserRegistrationData = Qerto::Framework::Managers::VumAppTypes::UserRegistrationData;

  RegisterPanel();

  engine::Ref<engine::canvas::InputField> userNameField;
  engine::Ref<engine::canvas::InputField> passwordField;
  engine::Ref<engine::canvas::InputField> confirmPasswordField;
  engine::Ref<engine::canvas::Dropdown> recoverPasswordQuestionDropdown;
  engine::Ref<engine::canvas::Dropdown> genderDropdown;
  engine::Ref<engine::canvas::InputField> ageField;
  engine::Ref<engine::canvas::InputField> recoverPasswordAnswerField;
  engine::Ref<engine::canvas::Toggle> privacyPolicyToggle;
  engine::Ref<engine::canvas::Button> registerButton;
  // Carries the localized label with the word for password; its text tells the panel's language.
  engine::Ref<engine::SceneObject> languajePanel;
  engine::Ref<engine::SceneObject> panelRegister;
  // Parts of the terms and privacy panel, switched to the terms page when it is opened from here.
  engine::Ref<engine::SceneObject> panelpt;
  engine::Ref<engine::SceneObject> scrollPanelTerms;
  engine::Ref<engine::SceneObject> scrollPanelPrivacy;

  std::vector<std::string> QuestionEn;
  std::vector<std::string> QuestionEs;
  std::vector<std::string> QuestionFr;
  std::vector<std::string> QuestionPt;
  std::vector<std::string> GenderEn;
  std::vector<std::string> GenderEs;
  std::vector<std::string> GenderFr;
  std::vector<std::string> GenderPt;

  void GetGenderHandler();
  // The built-in questions and gender words follow the panel's language: on a switch while the
  // panel is up, and when it is shown after one, they are filled again with the same choices
  // selected. Also called by name: "QertoChangedLanguage".
  void QertoChangedLanguage();
  void GetSecurityQuestionsHandler(std::optional<SecurityCuestionData> securityQuestionData);
  // Whether the register button acts: every text filled, both choices made, the policy accepted.
  void ValidateData();

  // Input handlers; the argument is not used.
  void ValidateUser(const std::string& s);
  void ValidatePassword(const std::string& s);
  void ValidatePasswordConfirmation(const std::string& s);
  void ValidateAge(const std::string& s);
  void ValidatePasswordRecoveryAnswer(const std::string& s);
  void AcceptProvacyPolicy(bool accepted);
  void SetPasswordRecoveryQuestion(int index);
  void SetGender(int index);

  // Bound to the privacy link, the register button and the close button ("Close" by name too).
  void ShowPrivacyPolicy();
  void Register();
  void GetUserRegistrationHandler(std::optional<UserRegistrationData> userRegistrationData);
  void Close();

  void OnStart() override;
  void OnShow() override;

 private:
  enum class ListLanguage { En, Es, Fr, Pt };
  ListLanguage listLanguage() const;
  const std::vector<std::string>& questions(ListLanguage language) const;
  const std::vector<std::string>& genders(ListLanguage language) const;
  // An Error alert shown at once, taken down after the reading delay.
  void Warn(const char* key);
  static std::string textOf(const engine::Ref<engine::canvas::InputField>& field);

  void FollowLanguage();

  // The position in the server's catalog of each question offered, in the order offered.
  std::vector<int> questionPositions_;
  // The languages the lists were filled in.
  ListLanguage questionsLanguage_ = ListLanguage::En;
  ListLanguage gendersLanguage_ = ListLanguage::En;
};

}  // namespace Qerto::Framework::UI
