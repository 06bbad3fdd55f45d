#pragma once

#include <optional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/InputField.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "ui/AlertDeletePanel.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// Deletes an account after a confirmation and returns to the log-in panel.
class UserDeletePanel : public PanelBase {
 public:
  using UserLoginData = Qerto::Framework::Managers::VumAppTypes::UserLoginData;

  UserDeletePanel();

  engine::Ref<engine::canvas::InputField> userNameField;
  engine::Ref<engine::canvas::InputField> passwordField;
  engine::Ref<engine::canvas::Button> closeButton;
  engine::Ref<engine::canvas::Button> deleteButton;
  engine::Ref<engine::SceneObject> panelDeleteUser;
  // Never set by the panel itself; a layout may set it to start the platform when it hides.
  bool initialize = false;
  bool internetAvailable = false;
  engine::Ref<AlertDeletePanel> alertPanel;

  // Bound to the value events of both inputs; the text passed is not used.
  void ValidateUserPassword(const std::string& s);
  // Bound to deleteButton: asks for the confirmation.
  void showAlert();
  // Bound to the confirmation's accept control.
  void Delete();
  // Bound to closeButton; also called by name: "Close".
  void Close();
  void GetUserSessionHandler(std::optional<UserLoginData> userSessionData);

  void OnStart() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void BackToLogin();
};

}  // namespace Qerto::Framework::UI
