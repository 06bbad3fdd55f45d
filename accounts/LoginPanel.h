#pragma once

#include "engine/canvas/Button.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The log-in panel: user name and password, and the hub to registration, recovery and deletion.
class LoginPanel : public PanelBase {
 public:
  engine::Ref<engine::canvas::InputField> userNameField;
  engine::Ref<engine::canvas::InputField> passwordField;
  engine::Ref<engine::canvas::Text> versionLabel;
  engine::Ref<engine::canvas::Button> closeButton;
  engine::Ref<engine::canvas::Button> loginButton;
  engine::Ref<engine::SceneObject> panelLogin;
  bool initialize = false;
  bool internetAvailable = false;
};

}  // namespace Qerto::Framework::UI
