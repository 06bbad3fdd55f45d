/*
 * Declares two components that tie the visibility of account controls to an alert, one for several
 * panels and one for deletion alone. The references are public for the layout to fill in; the
 * first activation reports the unset ones, and update then sets the controls' flags from the
 * panels' flags.
 */
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// Hides the inputs and buttons of the account panels while the alert is up and brings them back
// afterwards, every frame. "Active" below is each object's own flag.
class BehaviourAlertPanel : public engine::Component {
 public:
  // While this is active, the controls of the active panels are switched off, whatever the other
  // flags say.
  engine::Ref<engine::SceneObject> alertPanel;
  engine::Ref<engine::SceneObject> loginPanel;
  engine::Ref<engine::SceneObject> userNameLogin;
  engine::Ref<engine::SceneObject> passwordLogin;
  engine::Ref<engine::SceneObject> forgotPasswordLogin;
  engine::Ref<engine::SceneObject> loginButton;
  engine::Ref<engine::SceneObject> deleteUserPanel;
  engine::Ref<engine::SceneObject> titleDU;
  engine::Ref<engine::SceneObject> closeDU;
  engine::Ref<engine::SceneObject> userNameDelete;
  engine::Ref<engine::SceneObject> passwordDelete;
  engine::Ref<engine::SceneObject> deleteButton;
  engine::Ref<engine::SceneObject> passwordResetPanel;
  engine::Ref<engine::SceneObject> titlePR;
  engine::Ref<engine::SceneObject> closePR;
  engine::Ref<engine::SceneObject> userNamePR;
  engine::Ref<engine::SceneObject> continuePR;
  // Both a panel with controls of its own and a condition: while it is on, the recovery controls
  // are kept off.
  engine::Ref<engine::SceneObject> PM1;
  engine::Ref<engine::SceneObject> titlePM1;
  engine::Ref<engine::SceneObject> questionDropdownPM1;
  engine::Ref<engine::SceneObject> answerDropdownPM1;
  engine::Ref<engine::SceneObject> continuePM1;
  // Only read, never switched here: with the reset panel on, it keeps the recovery controls off.
  engine::Ref<engine::SceneObject> PNewPassword;
  engine::Ref<engine::SceneObject> registerPanel;
  // Switched as a whole, where the other panels have their controls switched one by one.
  engine::Ref<engine::SceneObject> registerCanvas;

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  using Group = std::vector<engine::Ref<engine::SceneObject>*>;
  static bool isActive(const engine::Ref<engine::SceneObject>& o);
  // Skips unset references, so a partly filled group still works.
  static void setGroup(const Group& group, bool active);
};

// The same for the account-deletion panel alone.
class BehaviourAlertDeletePanel : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> alertPanel;
  // While this is unset or off, update returns at once and leaves the controls alone.
  engine::Ref<engine::SceneObject> deleteUserPanel;
  engine::Ref<engine::SceneObject> titleDU;
  engine::Ref<engine::SceneObject> closeDU;
  engine::Ref<engine::SceneObject> userNameDelete;
  engine::Ref<engine::SceneObject> passwordDelete;
  engine::Ref<engine::SceneObject> deleteButton;

 protected:
  void onFirstActivation() override;
  void update() override;
};
