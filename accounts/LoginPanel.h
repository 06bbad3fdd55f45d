#pragma once

#include <optional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "platform/VumAppViews.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The log-in panel: user name and password, and the hub to registration, recovery and deletion.
// Hidden with `initialize` set, it goes on with the platform's start (online through the trophies
// request, offline at once); moving to another account panel starts nothing.
class LoginPanel : public PanelBase, public Qerto::Framework::Managers::VersionLabelView {
 public:
  using UserLoginData = Qerto::Framework::Managers::VumAppTypes::UserLoginData;

  LoginPanel();

  engine::Ref<engine::canvas::InputField> userNameField;
  engine::Ref<engine::canvas::InputField> passwordField;
  engine::Ref<engine::canvas::Text> versionLabel;
  engine::Ref<engine::canvas::Button> closeButton;
  engine::Ref<engine::canvas::Button> loginButton;
  engine::Ref<engine::SceneObject> panelLogin;
  bool initialize = false;
  bool internetAvailable = false;

  // The version text of the start-up, in the version label.
  void ShowVersion(const std::string& version) override;
  // Bound to the value events of both inputs; the text passed is not used.
  void ValidateUserPassword(const std::string& s);
  // Bound to the panel's buttons.
  void Login();
  void RecoverPassword();
  void Register();
  void DeleteUser();
  // Also called by name: "Close". Hides the panel for an offline start.
  void Close();
  void GetUserSessionHandler(std::optional<UserLoginData> userSessionData);

  void OnStart() override;
  void OnShow() override;
  void OnHide() override;

 private:
  // Hides the panel for a move to another account panel, shown after 0.5 s.
  void MoveTo(PanelBase* panel, const char* name);
};

}  // namespace Qerto::Framework::UI
