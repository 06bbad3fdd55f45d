#pragma once

#include <optional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/InputField.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

class PasswordResetMethod1Panel;
class PasswordResetMethod2Panel;
class PasswordResetNewPasswordPanel;

// First step of password recovery: finds the user by name, and the server's reply chooses the
// method. The method panels and the new-password panel open above it; it stays open beneath them
// until the recovery succeeds or is closed.
class PasswordResetPanel : public PanelBase {
 public:
  using RecoverProcessBeginData = Qerto::Framework::Managers::VumAppTypes::RecoverProcessBeginData;
  using RecoverProcessEndData = Qerto::Framework::Managers::VumAppTypes::RecoverProcessEndData;

  PasswordResetPanel();

  // Also read by the method panels when they send their answers.
  engine::Ref<engine::canvas::InputField> userNameField;
  engine::Ref<engine::canvas::Button> findUserButton;
  engine::Ref<PasswordResetMethod1Panel> method1Panel;
  engine::Ref<engine::SceneObject> panelMethod1;
  engine::Ref<PasswordResetMethod2Panel> method2Panel;
  engine::Ref<engine::SceneObject> panelMethod2;
  engine::Ref<PasswordResetNewPasswordPanel> newPasswordPanel;
  engine::Ref<engine::SceneObject> panelNewPassword;
  engine::Ref<engine::SceneObject> panelPasswordReset;
  // The player of the last correct answer, whose password the new-password panel sets. Empty
  // while no recovery is under way.
  static inline std::string userID;

  // Bound to the user name input; the text passed is not used.
  void ValidateUser(const std::string& s);
  // Bound to findUserButton.
  void FindUser();
  void PasswordResetStartHandler(std::optional<RecoverProcessBeginData> recoverProcessBeginData);
  // Bound to the close button; also called by name: "Close".
  void Close();

  // The user name as typed, for the method panels.
  std::string userName() const;

  // Steps the recovery panels share. The recovery panel of the UI root, or null with an error line.
  static PasswordResetPanel* Current();
  // A right answer: its player is the one whose password is set next, and the new-password panel
  // opens after 0.5 s. False for any other reply, also an 800 that names no player.
  bool TakeAnswer(const RecoverProcessEndData& reply);
  // What a failed answer shows: the reply's text looked up in the recovery sheet.
  static std::string AnswerErrorText(const RecoverProcessEndData& reply);
  // A step without a readable reply ends its progress alert with the no-connection text; the
  // panel that asked stays as it was.
  static void ShowNoConnection();

  void OnShow() override;

 private:
  static const bool stateResetRegistered_;
};

}  // namespace Qerto::Framework::UI
