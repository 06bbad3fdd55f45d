/*
 * Sets the active flags of the account panels' controls from the flags of the panels and the
 * alert. The first activation logs the references that are unset; after that each update works the
 * flags out again from the current state, so nothing has to be remembered between frames. Controls
 * of a panel that is off are left as they are. The order of the steps in update matters, since a
 * later one overrides an earlier one.
 */
#include "ui/BehaviourAlertPanel.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace {

// Names the references the layout left unset, once, so a gap in the layout is found; the
// per-frame step treats a missing guard as inactive and skips missing controls.
void reportMissing(const engine::Component& c, const char* kind,
                   std::initializer_list<std::pair<const char*, const engine::Ref<engine::SceneObject>*>> refs) {
  // Collects the names into one line, such as "titleDU, closeDU", so a component logs at most one
  // error here.
  std::string missing;
  for (auto& [name, ref] : refs)
    if (!*ref) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (!missing.empty()) engine::Log::error(std::string(kind) + " on '" + c.object().path() + "' has no " + missing);
}

}  // namespace

// Reads the object's own flag, so a panel under an inactive parent still counts as active; an
// unset reference counts as inactive.
bool BehaviourAlertPanel::isActive(const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); }

void BehaviourAlertPanel::setGroup(const Group& group, bool active) {
  for (auto* ref : group)
    if (auto* o = ref->get()) o->setActive(active);
}

void BehaviourAlertPanel::onFirstActivation() {
  reportMissing(*this, "BehaviourAlertPanel",
                {{"alertPanel", &alertPanel},
                 {"loginPanel", &loginPanel},
                 {"userNameLogin", &userNameLogin},
                 {"passwordLogin", &passwordLogin},
                 {"forgotPasswordLogin", &forgotPasswordLogin},
                 {"loginButton", &loginButton},
                 {"deleteUserPanel", &deleteUserPanel},
                 {"titleDU", &titleDU},
                 {"closeDU", &closeDU},
                 {"userNameDelete", &userNameDelete},
                 {"passwordDelete", &passwordDelete},
                 {"deleteButton", &deleteButton},
                 {"passwordResetPanel", &passwordResetPanel},
                 {"titlePR", &titlePR},
                 {"closePR", &closePR},
                 {"userNamePR", &userNamePR},
                 {"continuePR", &continuePR},
                 {"PM1", &PM1},
                 {"titlePM1", &titlePM1},
                 {"questionDropdownPM1", &questionDropdownPM1},
                 {"answerDropdownPM1", &answerDropdownPM1},
                 {"continuePM1", &continuePM1},
                 {"PNewPassword", &PNewPassword},
                 {"registerPanel", &registerPanel},
                 {"registerCanvas", &registerCanvas}});
}

// The groups are lists of pointers to this component's references, so an object set later is
// picked up in the next frame.
void BehaviourAlertPanel::update() {
  const Group login{&userNameLogin, &passwordLogin, &forgotPasswordLogin, &loginButton};
  const Group deletion{&userNameDelete, &titleDU, &closeDU, &passwordDelete, &deleteButton};
  const Group recovery{&titlePR, &closePR, &userNamePR, &continuePR};
  const Group oneAnswer{&titlePM1, &questionDropdownPM1, &answerDropdownPM1, &continuePM1};
  const Group registration{&registerCanvas};

  if (isActive(alertPanel)) {
    if (isActive(loginPanel)) setGroup(login, false);
    if (isActive(deleteUserPanel)) setGroup(deletion, false);
    if (isActive(passwordResetPanel)) setGroup(recovery, false);
    if (isActive(PM1)) setGroup(oneAnswer, false);
    if (isActive(registerPanel)) setGroup(registration, false);
    // Without this return the steps below would switch the same controls back on in the same
    // frame.
    return;
  }
  if (isActive(PM1)) setGroup(oneAnswer, true);
  if (isActive(loginPanel)) setGroup(login, true);
  if (isActive(deleteUserPanel)) setGroup(deletion, true);
  // PM1 takes the place of the first recovery step: while both it and the reset panel are on, the
  // recovery controls stay off.
  if (isActive(PM1) && isActive(passwordResetPanel)) setGroup(recovery, false);
  if (isActive(passwordResetPanel) && !isActive(PM1)) setGroup(recovery, true);
  // Has to come after the line above. With the reset panel and PNewPassword on and PM1 off, that
  // line switches the recovery controls on and this one switches them off again, so off is what
  // the frame ends with.
  if (isActive(passwordResetPanel) && isActive(PNewPassword)) setGroup(recovery, false);
  if (isActive(registerPanel)) setGroup(registration, true);
}

void BehaviourAlertDeletePanel::onFirstActivation() {
  reportMissing(*this, "BehaviourAlertDeletePanel",
                {{"alertPanel", &alertPanel},
                 {"deleteUserPanel", &deleteUserPanel},
                 {"titleDU", &titleDU},
                 {"closeDU", &closeDU},
                 {"userNameDelete", &userNameDelete},
                 {"passwordDelete", &passwordDelete},
                 {"deleteButton", &deleteButton}});
}

void BehaviourAlertDeletePanel::update() {
  if (!deleteUserPanel || !deleteUserPanel->activeSelf()) return;
  // An unset alert counts as not showing, so the controls stay visible.
  bool show = !(alertPanel && alertPanel->activeSelf());
  for (auto* ref : {&userNameDelete, &titleDU, &closeDU, &passwordDelete, &deleteButton})
    if (auto* o = ref->get()) o->setActive(show);
}
