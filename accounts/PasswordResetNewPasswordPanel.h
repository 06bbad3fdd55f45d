#pragma once

#include <optional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/InputField.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// Last step of password recovery: the new password, typed twice, for the player whose answer was
// right. The server judges the two texts.
class PasswordResetNewPasswordPanel : public PanelBase {
 public:
  using PasswordResetData = Qerto::Framework::Managers::VumAppTypes::PasswordResetData;

  engine::Ref<engine::canvas::InputField> newPasswordField;
  engine::Ref<engine::canvas::InputField> confirmNewPasswordField;
  engine::Ref<engine::canvas::Button> resetPasswordButton;
  engine::Ref<engine::SceneObject> panelPasswordNew;
  // Content of the recovery panel, put away once the password is set.
  engine::Ref<engine::SceneObject> panelPRP;

  // Bound to resetPasswordButton.
  void PasswordReset();
  void PasswordResetHandler(std::optional<PasswordResetData> passwordResetData);

  void OnStart() override;
  void OnShow() override;

 private:
  engine::Task ErrorTask(std::string message);
};

}  // namespace Qerto::Framework::UI
