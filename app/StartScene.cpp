/*
 * Builds the start scene: the platform's managers, the canvas with its panels, the splash and the
 * debug console, and the loader that leads on to the menu. Each panel builder creates the panel
 * component and its plate, adds fields and buttons, subscribes handlers that call the panel, and
 * stores references in the panel and in the UI root. buildStart runs them in stacking order, later
 * ones in front, and joins registration to the terms panel once both exist. The VumApp object
 * stays inactive until the whole interface is ready, and what hangs under "Platform" outlives the
 * scene.
 */
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "accounts/ActiveSessionPanel.h"
#include "accounts/AgeFieldBehaviour.h"
#include "accounts/LoginPanel.h"
#include "accounts/PasswordResetMethod1Panel.h"
#include "accounts/PasswordResetMethod2Panel.h"
#include "accounts/PasswordResetNewPasswordPanel.h"
#include "accounts/PasswordResetPanel.h"
#include "accounts/RegisterPanel.h"
#include "accounts/TermsAndPrivacyPanel.h"
#include "accounts/UserDeletePanel.h"
#include "app/AssetLibrary.h"
#include "app/EmptyNotice.h"
#include "app/Layout.h"
#include "app/PanelLayout.h"
#include "app/ParentsLayout.h"
#include "app/Scenes.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/ModalArea.h"
#include "engine/canvas/ScrollArea.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Log.h"
#include "localization/QertoLocalize.h"
#include "platform/NextSceneLoader.h"
#include "platform/PlatformConfig.h"
#include "platform/VersionUpdatePanel.h"
#include "platform/VumApp.h"
#include "platform/VumAppSplash.h"
#include "platform/VumCache.h"
#include "platform/VumComunications.h"
#include "platform/VumDebug.h"
#include "platform/VumSaveCache.h"
#include "recommendations/GameRecommendationsPanel.h"
#include "recommendations/GameRecommendationsReceived.h"
#include "recommendations/PluginWrapper.h"
#include "recommendations/TrophiesPanel.h"
#include "ui/AlertDeletePanel.h"
#include "ui/AlertPanel.h"
#include "ui/VumAppUI.h"

namespace app::scenes {

using namespace app::layout;
using engine::Ref;
using engine::SceneObject;
using engine::Vec2;
using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::UI::PanelBase;
using Qerto::Framework::UI::VumAppUI;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

// A text that follows the current language: its key in the language tables' general sheet.
engine::canvas::Text& localized(engine::canvas::Text& t, const std::string& key) {
  // The component goes on the text's own object and sets its words from the key. The same text is
  // returned, so the call can wrap the creation of a text.
  auto& l = t.object().addComponent<Qerto::Framework::Localization::QertoLocalize>();
  l.key = key;
  return t;
}
engine::canvas::Text& label(engine::World& w, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position,
                            Vec2 size, const std::string& key, int fontSize = 26) {
  // The text sits on a child of the placed box, so the returned text's parent is that box.
  // buildRecommendations relies on this to show or hide a whole label.
  auto& box = element(w, name, parent, anchor, position, size);
  auto& t = text(w, "Text", box, "", fontSize);
  return localized(t, key);
}
// An input whose hint is the localized text of the key.
engine::canvas::InputField& localizedInput(engine::World& w, const std::string& name, SceneObject& parent,
                                           Vec2 position, const std::string& key, bool password) {
  // The input is made with an empty hint, which the localized key then fills. An input without a
  // placeholder is returned as it is.
  auto& f = input(w, name, parent, position, "", password);
  if (auto* hint = f.placeholder.get()) localized(*hint, key);
  return f;
}
engine::canvas::Dropdown& dropdown(engine::World& w, const std::string& name, SceneObject& parent, Vec2 position,
                                   Vec2 size = {420, 64}) {
  // Makes the closed field with an empty caption, inset so that the chosen option keeps clear of
  // the frame. No options are added here; a new dropdown is empty until its panel fills it.
  auto& o = element(w, name, parent, kCentre, position, size);
  image(o, {1, 1, 1, 1}, "InputBackground");
  auto& d = o.addComponent<engine::canvas::Dropdown>();
  auto& caption = text(w, "Label", o, "", 24, kInk, engine::canvas::TextAlignment::MiddleLeft);
  inset(caption.object(), kFieldPadding);
  d.captionText = Ref<engine::canvas::Text>(&caption);
  return d;
}

// The log-in panel. panel() returns the component and hands back, through its last argument, the
// plate on which the contents are placed; the pointer starts null and is used right after the
// call. The handlers keep a plain pointer to the panel, which is an ancestor of their buttons and
// so lives as long as they do.
void buildLogin(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::LoginPanel;
  SceneObject* plate = nullptr;
  auto& login = panel<LoginPanel>(w, canvas, "LoginPanel", {640, 560}, plate);
  login.panelLogin = Ref<SceneObject>(plate);
  auto* p = &login;
  auto& title = element(w, "Icon", *plate, {0.5f, 1}, {0, -70}, {96, 96});
  image(title, {1, 1, 1, 1}, "AppIcon");
  // Each tuple holds the address of the panel's reference to fill, the object's name, its height
  // and whether the text is hidden. The two fields share one check, which runs at each change and
  // gets the new text without being told which field it came from.
  for (auto [field, name, y, password] : {std::tuple{&login.userNameField, "UserName", 70.0f, false},
                                          std::tuple{&login.passwordField, "Password", -10.0f, true}}) {
    auto& f = localizedInput(w, name, *plate, {0, y}, password ? "PASSWORD" : "USER_NAME", password);
    f.onValueChanged.subscribe([p](const std::string& s) { p->ValidateUserPassword(s); });
    *field = Ref<engine::canvas::InputField>(&f);
  }
  login.loginButton = Ref<engine::canvas::Button>(&labelledButton(
      w, "LoginButton", *plate, kCentre, {0, -105}, {300, 80}, kGreen, "\u2192", "LOGIN_BUTTON", [p] { p->Login(); },
      26));
  login.closeButton = Ref<engine::canvas::Button>(
      &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [p] { p->Close(); }));
  // The first button answers Return and the second Escape; null leaves that key without a button.
  // The references are read here, so both must have been set above.
  keys(login, login.loginButton.get(), login.closeButton.get());
  // The parents' ways out of the log-in, each with its symbol and its words.
  labelledButton(
      w, "RegisterButton", *plate, kCentre, {-202, -205}, {196, 72}, kBlue, "+", "CREATE_ACCOUNT",
      [p] { p->Register(); }, 18);
  // The three buttons are 196 wide and 202 apart, which leaves gaps of 6. The row runs from -300
  // to 300 and keeps 20 clear on both sides of the 640 wide plate.
  labelledButton(
      w, "RecoverButton", *plate, kCentre, {0, -205}, {196, 72}, kOrange, "?", "FORGOT_PASSWORD",
      [p] { p->RecoverPassword(); }, 18);
  labelledButton(
      w, "DeleteUserButton", *plate, kCentre, {202, -205}, {196, 72}, kRed, "\u2715", "DELETE_ACCOUNT",
      [p] { p->DeleteUser(); }, 18);
  // In the corner below the buttons' row, clear of the delete button.
  auto& version = element(w, "Version", *plate, {1, 0}, {-56, 16}, {96, 24});
  // The text stays empty here and is reached through versionLabel. It carries no localization key,
  // since a version number is not translated.
  auto& label = version.addComponent<engine::canvas::Text>();
  label.fontSize = 16;
  label.alignment = engine::canvas::TextAlignment::MiddleRight;
  label.color = {0.4f, 0.4f, 0.4f, 1};
  // A text that is no raycast target lets the pointer through to what lies under it. The same
  // setting is used on the other plain texts of these panels.
  label.raycastTarget = false;
  login.versionLabel = Ref<engine::canvas::Text>(&label);
  // The UI root reaches a panel through such a reference, so a builder that leaves this out makes
  // a panel the root cannot open.
  ui.loginPanel = Ref<LoginPanel>(&login);
}

// Asks whether the stored user is the one now at the device. Confirming and denying are separate
// calls on the panel, and both answers are buttons on the plate.
void buildActiveSession(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& active = panel<ActiveSessionPanel>(w, canvas, "ActiveSessionPanel", {600, 400}, plate);
  active.PanelActiveSession = Ref<SceneObject>(plate);
  auto& nameBox = element(w, "UserName", *plate, kCentre, {0, 60}, {520, 80});
  auto& name = nameBox.addComponent<engine::canvas::Text>();
  name.fontSize = 34;
  name.color = kInk;
  name.alignment = engine::canvas::TextAlignment::MiddleCenter;
  name.raycastTarget = false;
  // The name is a user's own, so this text has no key; the panel reaches it through the reference.
  active.userNameLabel = Ref<engine::canvas::Text>(&name);
  auto* p = &active;
  // No close key: leaving is answering "not me", which only the person decides.
  label(w, "Question", *plate, {0.5f, 1}, {0, -50}, {520, 50}, "ACTIVE_SESSION_QUESTION", 28);
  keys(active,
       &labelledButton(
           w, "ConfirmButton", *plate, kCentre, {-120, -90}, {220, 90}, kGreen, "\u2713", "YES",
           [p] { p->ConfirmUser(); }, 26),
       nullptr);
  labelledButton(
      w, "DenyButton", *plate, kCentre, {120, -90}, {220, 90}, kRed, "\u2715", "NO", [p] { p->DenyUser(); }, 26);
  // What the panel switches off with itself once answered.
  auto& panelL = stretch(w, "PanelL", *plate);
  panelL.setActive(false);
  active.panelL = Ref<SceneObject>(&panelL);
  ui.activeSessionPanel = Ref<ActiveSessionPanel>(&active);
}

// Registration: the account's texts in the left column, the choices on the right, the privacy
// policy below them. The warnings come at the end of an edit, the button follows every change.
Qerto::Framework::UI::RegisterPanel& buildRegister(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::RegisterPanel;
  // Later steps of this builder read references set by earlier ones, as do the key bindings and
  // the age behaviour at the end, so the order of the blocks matters.
  SceneObject* plate = nullptr;
  auto& reg = panel<RegisterPanel>(w, canvas, "RegisterPanel", {1100, 680}, plate);
  reg.panelRegister = Ref<SceneObject>(plate);
  auto* p = &reg;
  label(w, "Title", *plate, {0.5f, 1}, {0, -45}, {700, 60}, "REGISTER_TITLE", 36);
  auto& closeRegistration =
      button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [p] { p->Close(); });

  // The centres of the two columns. A field 420 wide at 270 reaches from 60 to 480, inside the
  // plate's half width of 550, and leaves 120 between the columns.
  constexpr float kLeft = -270, kRight = 270;
  auto& name = localizedInput(w, "UserName", *plate, {kLeft, 200}, "USER_NAME", false);
  // Unlike the password and age fields, the user name is checked at each change, with its text,
  // and has no handler for the end of an edit.
  name.onValueChanged.subscribe([p](const std::string& s) { p->ValidateUser(s); });
  reg.userNameField = Ref<engine::canvas::InputField>(&name);
  auto& password = localizedInput(w, "Password", *plate, {kLeft, 110}, "PASSWORD", true);
  // While typing, the whole form is checked again without using the text passed in. The text
  // itself is judged when the edit ends, so a half-typed password does not bring up a warning.
  password.onValueChanged.subscribe([p](const std::string&) { p->ValidateData(); });
  password.onEndEdit.subscribe([p](const std::string& s) { p->ValidatePassword(s); });
  reg.passwordField = Ref<engine::canvas::InputField>(&password);
  // The panel tells its language by this hint's word for password.
  reg.languajePanel = Ref<SceneObject>(&password.placeholder->object());
  auto& confirm = localizedInput(w, "ConfirmPassword", *plate, {kLeft, 20}, "CONFIRM_PASSWORD", true);
  confirm.onValueChanged.subscribe([p](const std::string&) { p->ValidateData(); });
  confirm.onEndEdit.subscribe([p](const std::string& s) { p->ValidatePasswordConfirmation(s); });
  reg.confirmPasswordField = Ref<engine::canvas::InputField>(&confirm);

  label(w, "QuestionTitle", *plate, {0.5f, 0.5f}, {kLeft, -55}, {420, 40}, "SECURITY_QUESTION", 22);
  auto& question = dropdown(w, "Question", *plate, {kLeft, -100});
  // The question is passed on by its position in the list, so the order in which the options are
  // filled in carries meaning.
  question.onValueChanged.subscribe([p](int i) { p->SetPasswordRecoveryQuestion(i); });
  reg.recoverPasswordQuestionDropdown = Ref<engine::canvas::Dropdown>(&question);
  auto& answer = localizedInput(w, "Answer", *plate, {kLeft, -180}, "SECURITY_ANSWER", false);
  answer.onValueChanged.subscribe([p](const std::string& s) { p->ValidatePasswordRecoveryAnswer(s); });
  reg.recoverPasswordAnswerField = Ref<engine::canvas::InputField>(&answer);

  label(w, "GenderTitle", *plate, {0.5f, 0.5f}, {kRight, 245}, {420, 40}, "GENDER", 22);
  auto& gender = dropdown(w, "Gender", *plate, {kRight, 200});
  gender.onValueChanged.subscribe([p](int i) { p->SetGender(i); });
  reg.genderDropdown = Ref<engine::canvas::Dropdown>(&gender);
  auto& age = localizedInput(w, "Age", *plate, {kRight, 110}, "AGE", false);
  // The age follows the passwords' pattern: the form is checked while typing, the value itself
  // when the edit ends.
  age.onValueChanged.subscribe([p](const std::string&) { p->ValidateData(); });
  age.onEndEdit.subscribe([p](const std::string& s) { p->ValidateAge(s); });
  reg.ageField = Ref<engine::canvas::InputField>(&age);

  auto& privacy = element(w, "Privacy", *plate, kCentre, {kRight - 170, 20}, {64, 64});
  image(privacy, {1, 1, 1, 1}, "InputBackground");
  auto& check = element(w, "Checkmark", privacy, kCentre, {0, 0}, {40, 40});
  auto& toggle = privacy.addComponent<engine::canvas::Toggle>();
  toggle.checkmark = Ref<engine::canvas::Graphic>(&image(check, kGreen));
  // The tick lies on top of the box that carries the toggle. Taking it out of the pointer's way
  // lets a press on the tick reach the box, so the toggle can be switched off again.
  check.getComponent<engine::canvas::Image>()->raycastTarget = false;
  toggle.onValueChanged.subscribe([p](bool on) { p->AcceptProvacyPolicy(on); });
  reg.privacyPolicyToggle = Ref<engine::canvas::Toggle>(&toggle);
  auto& accept = label(w, "PrivacyText", *plate, kCentre, {kRight + 45, 20}, {340, 80}, "ACCEPT_PRIVACY", 20);
  // The sentence beside the box takes no presses; only the box itself switches the acceptance. The
  // terms are opened by the separate button below.
  accept.raycastTarget = false;
  labelledButton(
      w, "PrivacyLink", *plate, kCentre, {kRight, -70}, {320, 64}, kOrange, "\u00A7", "READ_TERMS",
      [p] { p->ShowPrivacyPolicy(); }, 22);

  auto& create = labelledButton(
      w, "RegisterButton", *plate, {0.5f, 0}, {0, 60}, {360, 84}, kGreen, "+", "REGISTER_BUTTON",
      [p] { p->Register(); }, 26);
  reg.registerButton = Ref<engine::canvas::Button>(&create);
  // Return presses the register button and Escape the close button, the same objects a tap would
  // reach.
  keys(reg, &create, &closeRegistration);

  // On the devices where no age is asked this takes the age and gender away.
  auto& ageBehaviour = plate->addComponent<AgeFieldBehaviour>();
  // These are copies of the panel's references, so the behaviour has to be filled in after the
  // three fields have been made. Moved further up, it would get empty references.
  ageBehaviour.ageField = reg.ageField;
  ageBehaviour.genderDropdown = reg.genderDropdown;
  ageBehaviour.recoverPasswordAnswerField = reg.recoverPasswordAnswerField;
  ui.registerPanel = Ref<RegisterPanel>(&reg);
  // The panel is returned because it needs parts of the terms panel, which is built later;
  // buildStart fills those in.
  return reg;
}

// Password recovery: the panel that finds the user, with the two answer methods and the new
// password above it (each its own panel beside it under the UI root, so the alert blocks them).
void buildPasswordReset(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::PasswordResetMethod1Panel;
  using Qerto::Framework::UI::PasswordResetMethod2Panel;
  using Qerto::Framework::UI::PasswordResetNewPasswordPanel;
  using Qerto::Framework::UI::PasswordResetPanel;

  // The recovery panel comes first and the three that follow it are linked to it one by one, both
  // as components and as plates, so that it can move from one step to the next. The UI root gets
  // the recovery panel alone and reaches the others through it.
  SceneObject* plate = nullptr;
  auto& recovery = panel<PasswordResetPanel>(w, canvas, "PasswordResetPanel", {640, 460}, plate);
  recovery.panelPasswordReset = Ref<SceneObject>(plate);
  auto* r = &recovery;
  label(w, "Title", *plate, {0.5f, 1}, {0, -50}, {520, 60}, "FORGOT_PASSWORD", 34);
  auto& name = localizedInput(w, "UserName", *plate, {0, 40}, "USER_NAME", false);
  // The name is checked at each change, while the search for the user starts only from the button
  // or from Return.
  name.onValueChanged.subscribe([r](const std::string& s) { r->ValidateUser(s); });
  recovery.userNameField = Ref<engine::canvas::InputField>(&name);
  auto& find = labelledButton(
      w, "FindButton", *plate, kCentre, {0, -80}, {340, 84}, kGreen, "\u2192", "FIND_USER_BUTTON",
      [r] { r->FindUser(); }, 26);
  recovery.findUserButton = Ref<engine::canvas::Button>(&find);
  // The close button is made inside the call, since nothing but the Escape key needs a reference
  // to it.
  keys(recovery, &find,
       &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [r] { r->Close(); }));

  SceneObject* plate1 = nullptr;
  // The first method: one question and one answer, each picked from a list. The two lists are 440
  // wide with centres at -230 and 230, which leaves 20 between them.
  auto& method1 = panel<PasswordResetMethod1Panel>(w, canvas, "PasswordResetMethod1Panel", {1000, 460}, plate1);
  method1.panel1Method = Ref<SceneObject>(plate1);
  auto* m1 = &method1;
  label(w, "Title", *plate1, {0.5f, 1}, {0, -50}, {800, 60}, "CHOOSE_QUESTION", 34);
  auto& question = dropdown(w, "Question", *plate1, {-230, 60}, {440, 64});
  // Choosing a question passes on its position in the list. Choosing an answer just has the data
  // checked again, and the index that comes with the event is not used.
  question.onValueChanged.subscribe([m1](int i) { m1->SetMethod1Question(i); });
  method1.method1QuestionDropdown = Ref<engine::canvas::Dropdown>(&question);
  auto& answer = dropdown(w, "Answer", *plate1, {230, 60}, {440, 64});
  answer.onValueChanged.subscribe([m1](int) { m1->ValidateData(); });
  method1.method1AnswerDropdown = Ref<engine::canvas::Dropdown>(&answer);
  auto& continue1 = labelledButton(
      w, "ContinueButton", *plate1, {0.5f, 0}, {0, 70}, {320, 84}, kGreen, "\u2192", "CONTINUE",
      [m1] { m1->PasswordResetContinue(); }, 26);
  method1.method1QuestionContinueButton = Ref<engine::canvas::Button>(&continue1);
  // This step has no close button, so Escape is left without one.
  keys(method1, &continue1, nullptr);
  recovery.method1Panel = Ref<PasswordResetMethod1Panel>(&method1);
  recovery.panelMethod1 = Ref<SceneObject>(plate1);

  SceneObject* plate2 = nullptr;
  // The second method asks for three answers at once and needs a wider plate.
  auto& method2 = panel<PasswordResetMethod2Panel>(w, canvas, "PasswordResetMethod2Panel", {1100, 460}, plate2);
  method2.panel2Method = Ref<SceneObject>(plate2);
  auto* m2 = &method2;
  label(w, "Title", *plate2, {0.5f, 1}, {0, -50}, {800, 60}, "CHOOSE_ANSWERS", 34);
  for (int k = 0; k < 3; ++k) {
    // The lists are named Answer1 to Answer3 and stand at x -350, 0 and 350; at 320 wide they
    // leave gaps of 30.
    auto& d = dropdown(w, "Answer" + std::to_string(k + 1), *plate2, {-350.0f + 350.0f * k, 60}, {320, 64});
    d.onValueChanged.subscribe([m2](int) { m2->ValidateUserData(); });
    // The lists are stored from left to right, so a place in the vector is the number of the
    // answer. Inserting one in the middle would shift those after it.
    method2.method2AnswerDropdowns.emplace_back(&d);
  }
  auto& continue2 = labelledButton(
      w, "ContinueButton", *plate2, {0.5f, 0}, {0, 70}, {320, 84}, kGreen, "\u2192", "CONTINUE",
      [m2] { m2->PasswordResetContinue(); }, 26);
  method2.method2QuestionContinueButton = Ref<engine::canvas::Button>(&continue2);
  keys(method2, &continue2, nullptr);
  recovery.method2Panel = Ref<PasswordResetMethod2Panel>(&method2);
  recovery.panelMethod2 = Ref<SceneObject>(plate2);

  SceneObject* plate3 = nullptr;
  auto& newPassword =
      panel<PasswordResetNewPasswordPanel>(w, canvas, "PasswordResetNewPasswordPanel", {640, 460}, plate3);
  newPassword.panelPasswordNew = Ref<SceneObject>(plate3);
  // A copy of the recovery panel's reference to its plate, so that reference must already be set
  // at this point.
  newPassword.panelPRP = recovery.panelPasswordReset;
  auto* n = &newPassword;
  label(w, "Title", *plate3, {0.5f, 1}, {0, -50}, {520, 60}, "NEW_PASSWORD", 34);
  newPassword.newPasswordField =
      Ref<engine::canvas::InputField>(&localizedInput(w, "NewPassword", *plate3, {0, 70}, "NEW_PASSWORD", true));
  newPassword.confirmNewPasswordField = Ref<engine::canvas::InputField>(
      &localizedInput(w, "ConfirmNewPassword", *plate3, {0, -10}, "CONFIRM_NEW_PASSWORD", true));
  auto& save = labelledButton(
      w, "SaveButton", *plate3, {0.5f, 0}, {0, 70}, {320, 84}, kGreen, "\u2713", "SAVE_PASSWORD",
      [n] { n->PasswordReset(); }, 26);
  newPassword.resetPasswordButton = Ref<engine::canvas::Button>(&save);
  // Return saves the new password; there is no close button for Escape.
  keys(newPassword, &save, nullptr);
  recovery.newPasswordPanel = Ref<PasswordResetNewPasswordPanel>(&newPassword);
  recovery.panelNewPassword = Ref<SceneObject>(plate3);
  ui.resetPasswordPanel = Ref<PasswordResetPanel>(&recovery);
}

// Deleting an account takes two steps on two panels. The first collects the name and the password,
// and its red button just opens the confirmation; the account is deleted from the confirmation's
// red button.
void buildUserDelete(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::AlertDeletePanel;
  using Qerto::Framework::UI::UserDeletePanel;
  SceneObject* plate = nullptr;
  auto& deletion = panel<UserDeletePanel>(w, canvas, "UserDeletePanel", {640, 480}, plate);
  deletion.panelDeleteUser = Ref<SceneObject>(plate);
  auto* p = &deletion;
  // The same scheme as in the log-in: the address to fill, the name, the height and whether the
  // text is hidden, with one shared check for both fields.
  for (auto [field, name, y, password] : {std::tuple{&deletion.userNameField, "UserName", 80.0f, false},
                                          std::tuple{&deletion.passwordField, "Password", 0.0f, true}}) {
    auto& f = localizedInput(w, name, *plate, {0, y}, password ? "PASSWORD" : "USER_NAME", password);
    f.onValueChanged.subscribe([p](const std::string& s) { p->ValidateUserPassword(s); });
    *field = Ref<engine::canvas::InputField>(&f);
  }
  label(w, "Title", *plate, {0.5f, 1}, {0, -50}, {480, 60}, "DELETE_ACCOUNT_TITLE", 34);
  deletion.deleteButton = Ref<engine::canvas::Button>(&labelledButton(
      w, "DeleteButton", *plate, kCentre, {0, -110}, {280, 80}, kRed, "\u2715", "DELETE_BUTTON",
      [p] { p->showAlert(); }, 26));
  deletion.closeButton = Ref<engine::canvas::Button>(
      &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [p] { p->Close(); }));
  // Return is harmless here, as it presses the button that asks for the confirmation and deletes
  // nothing itself.
  keys(deletion, deletion.deleteButton.get(), deletion.closeButton.get());
  // The confirmation lies over the panel with its own group, so the alert blocks it too.
  SceneObject* dialog = nullptr;
  // The dialog is a panel beside the deletion panel under the canvas, not a child of its plate. It
  // has its own plate, on which the question and the two buttons are placed.
  auto& confirmation = panel<AlertDeletePanel>(w, canvas, "AlertDeletePanel", {480, 340}, dialog);
  confirmation.alertPanel = Ref<SceneObject>(dialog);
  // The two buttons call different objects: accepting goes to the deletion panel, which holds the
  // name and password, and cancelling goes to the confirmation itself.
  auto* c = &confirmation;
  label(w, "Question", *dialog, {0.5f, 1}, {0, -80}, {420, 120}, "DELETE_ACCOUNT_CONFIRM", 22);
  labelledButton(
      w, "AcceptButton", *dialog, kCentre, {-110, -80}, {200, 80}, kRed, "\u2715", "DELETE_BUTTON",
      [p] { p->Delete(); }, 22);
  // Return does not confirm a deletion; Escape cancels it.
  keys(confirmation, nullptr,
       &labelledButton(
           w, "CancelButton", *dialog, kCentre, {110, -80}, {200, 80}, kGreen, "\u21A9", "CANCEL", [c] { c->Cancel(); },
           22));
  // Lets the deletion panel open the confirmation, and therefore has to be set before the first
  // tap on its red button.
  deletion.alertPanel = Ref<AlertDeletePanel>(&confirmation);
  ui.deleteUserPanel = Ref<UserDeletePanel>(&deletion);
}

// The parts of the terms panel the registration panel switches to the terms page.
struct TermsParts {
  // These pointers own nothing. The objects belong to the scene tree, and buildStart turns the
  // pointers into references right after the call.
  SceneObject* plate = nullptr;
  SceneObject* termsPage = nullptr;
  SceneObject* privacyPage = nullptr;
};

// Builds two pages on one plate, the terms and the privacy notice, with a tab for each. The pages
// share the same place, so the panel has to show one at a time.
TermsParts buildTerms(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::TermsAndPrivacyPanel;
  SceneObject* plate = nullptr;
  auto& terms = panel<TermsAndPrivacyPanel>(w, canvas, "TermsAndPrivacyPanel", {1000, 660}, plate);
  terms.panelTP = Ref<SceneObject>(plate);
  auto* p = &terms;
  TermsParts parts;
  parts.plate = plate;
  // Each tuple says where the page's parts are to be stored: two references in the panel and one
  // pointer in the result. One pass of the loop then builds a complete page.
  for (auto [text, bar, page, part] :
       {std::tuple{&terms.termsText, &terms.termsVerticalScrollbar, "TermsPage", &parts.termsPage},
        std::tuple{&terms.privacyText, &terms.privacyVerticalScrollbar, "PrivacyPage", &parts.privacyPage}}) {
    auto& pageObject = element(w, page, *plate, kCentre, {0, 10}, {900, 440});
    *part = &pageObject;
    // Inside the 900 wide page the text runs from -440 to 400 and the scrollbar from 420 to 450,
    // so 20 stay free between them.
    auto& body = element(w, "Text", pageObject, kCentre, {-20, 0}, {840, 440});
    // The body is left without words here. The panel reaches it through termsText or privacyText.
    auto& t = body.addComponent<engine::canvas::Text>();
    t.fontSize = 20;
    t.color = kInk;
    t.raycastTarget = false;
    *text = Ref<engine::canvas::Text>(&t);
    auto& barObject = element(w, "Scrollbar", pageObject, {1, 0.5f}, {-15, 0}, {30, 440});
    image(barObject, {0.8f, 0.8f, 0.8f, 1});
    *bar = Ref<engine::canvas::Scrollbar>(&barObject.addComponent<engine::canvas::Scrollbar>());
    // Each page's link to its whole text on the web, under the page.
    const bool isTerms = std::string(page) == "TermsPage";
    // The flag is copied into the handler, because the loop's own variables are gone by the time
    // of a tap. The link hangs 34 below the page's lower edge and, as its child, appears and
    // disappears with the page.
    labelledButton(
        w, isTerms ? "TermsLink" : "PrivacyLink", pageObject, {0.5f, 0}, {0, -34}, {340, 56}, kOrange, "\u2197",
        "OPEN_IN_BROWSER", [p, isTerms] { isTerms ? p->ShowTermsConditions() : p->ShowNoticePrivacy(); }, 20);
  }
  labelledButton(
      w, "TermsTab", *plate, {0.5f, 1}, {-140, -40}, {260, 56}, kBlue, "\u00A7", "TERMS_TITLE",
      [p] { p->ShowPanelTerms(); }, 20);
  labelledButton(
      w, "PrivacyTab", *plate, {0.5f, 1}, {140, -40}, {260, 56}, kBlue, "\u2691", "PRIVACY_TITLE",
      [p] { p->ShowPanelNotice(); }, 20);
  // Return has nothing to confirm on this panel; Escape closes it.
  keys(terms, nullptr, &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [p] { p->Close(); }));
  // The paths are appended as they stand and begin with a slash, so the configured address should
  // not end in one.
  const std::string site = PlatformConfig::current().siteURL;
  terms.termsConditions = site + "/terms";
  terms.noticePrivacy = site + "/privacy";
  ui.privacyPolicyPanel = Ref<TermsAndPrivacyPanel>(&terms);
  return parts;
}

// Tells that a newer version is ready. Both buttons open the store and neither closes the panel,
// which is why no button is bound to Escape.
void buildVersionUpdate(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& update = panel<Qerto::Framework::UI::VersionUpdatePanel>(w, canvas, "VersionUpdatePanel", {560, 480}, plate);
  update.panelUpdate = Ref<SceneObject>(plate);
  // The name of the picture for the large button, which is made white and without words so that
  // the picture shows in its own colours.
  update.image = "AppIcon";
  auto* p = &update;
  label(w, "Title", *plate, {0.5f, 1}, {0, -45}, {500, 56}, "UPDATE_READY", 30);
  update.button = Ref<engine::canvas::Button>(
      &button(w, "StoreButton", *plate, kCentre, {0, 20}, {200, 200}, {1, 1, 1, 1}, "", [p] { p->openStore(); }));
  // The store button is the app's picture for the child; the parent reads this one.
  keys(update,
       &labelledButton(
           w, "UpdateButton", *plate, {0.5f, 0}, {0, 60}, {280, 80}, kGreen, "\u2193", "UPDATE_BUTTON",
           [p] { p->openStore(); }, 26),
       nullptr);
  ui.versionUpdatePanel = Ref<Qerto::Framework::UI::VersionUpdatePanel>(&update);
}

// Shows a single number beside a cup. The number is left empty here, and the panel writes it
// through trophiesAmount.
void buildTrophies(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& trophies = panel<Qerto::Framework::UI::TrophiesPanel>(w, canvas, "TrophiesPanel", {520, 440}, plate);
  trophies.panelTrophies = Ref<SceneObject>(plate);
  label(w, "Title", *plate, {0.5f, 1}, {0, -45}, {460, 56}, "TROPHIES_TITLE", 32);
  // The trophy's picture beside the number of trophies.
  auto& cup = element(w, "Trophy", *plate, kCentre, {-80, 30}, {128, 128});
  image(cup, {1, 1, 1, 1}, "Trophy");
  auto& amountBox = element(w, "Amount", *plate, kCentre, {80, 30}, {180, 140});
  auto& amount = amountBox.addComponent<engine::canvas::Text>();
  amount.fontSize = 96;
  amount.color = kDarkOrange;
  amount.alignment = engine::canvas::TextAlignment::MiddleCenter;
  amount.raycastTarget = false;
  trophies.trophiesAmount = Ref<engine::canvas::Text>(&amount);
  auto* t = &trophies;
  auto& ok = labelledButton(
      w, "CloseButton", *plate, kCentre, {0, -140}, {220, 84}, kGreen, "\u2713", "CLOSE", [t] { t->Close(); }, 26);
  // One button serves both keys, so Return and Escape do the same as a tap on it: they close the
  // panel.
  keys(trophies, &ok, &ok);
  ui.trophiesPanel = Ref<Qerto::Framework::UI::TrophiesPanel>(&trophies);
}

// The plate carries two sets of slots in the same place, one for online recommendations and one
// for installed apps, and a notice for when neither has anything to show. Two components on a
// separate object own the slot lists.
void buildRecommendations(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& recs =
      panel<Qerto::Framework::UI::GameRecommendationsPanel>(w, canvas, "GameRecommendationsPanel", {900, 480}, plate);
  recs.panelRecomendations = Ref<SceneObject>(plate);
  auto* r = &recs;
  keys(recs, nullptr, &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [r] { r->Close(); }));

  // The slot components live on an object of their own under the canvas that stays active while
  // the panel is hidden: the picture downloads and the delayed refresh run on it. Their slots are
  // drawn on the panel's plate.
  auto& slotsObject = element(w, "GameRecommendationsReceived", canvas, kCentre, {0, 0}, {0, 0});
  // The online and the offline component share this object but keep separate slot lists, with
  // different slot types.
  auto& received = slotsObject.addComponent<Qerto::Framework::UI::GameRecommendationsReceived>();
  auto& offline = slotsObject.addComponent<PluginWrapper>();
  // The slots start switched off, so an empty frame is not seen before a game has been assigned to
  // it. The helper holds this function's locals by reference and must not be kept beyond it.
  auto slotBox = [&](SceneObject& parent, const std::string& name, float x) -> SceneObject& {
    auto& slot = element(w, name, parent, {0.5f, 0.5f}, {x, 0}, {240, 300});
    slot.setActive(false);
    return slot;
  };
  // The caption line at the foot of a slot, left empty because the name comes from the game or app
  // that fills the slot.
  auto slotName = [&](SceneObject& slot) -> engine::canvas::Text& {
    auto& nameBox = element(w, "Name", slot, {0.5f, 0}, {0, 70}, {240, 40});
    auto& name = nameBox.addComponent<engine::canvas::Text>();
    name.fontSize = 22;
    name.color = kInk;
    name.alignment = engine::canvas::TextAlignment::MiddleCenter;
    name.raycastTarget = false;
    return name;
  };
  auto& online = stretch(w, "OnlineSlots", *plate, 40);
  for (int i = 0; i < 3; ++i) {
    // The slots stand at x -270, 0 and 270; at 240 wide they leave gaps of 30.
    auto& slot = slotBox(online, "Game" + std::to_string(i), -270.0f + 270.0f * i);
    Qerto::Framework::UI::GameRecommendationsReceived::Game g;
    g.go = Ref<SceneObject>(&slot);
    auto& pic = element(w, "Image", slot, {0.5f, 1}, {0, -100}, {180, 180});
    g.image = Ref<engine::canvas::Image>(&image(pic, {1, 1, 1, 1}));
    g.name = Ref<engine::canvas::Text>(&slotName(slot));
    auto* rec = &received;
    // The index is copied into the handler, so slot 2 asks for link 2. This holds as long as the
    // slots are appended in the order of the loop.
    g.button = Ref<engine::canvas::Button>(&labelledButton(
        w, "Button", slot, {0.5f, 0}, {0, 24}, {200, 56}, kGreen, "\u2193", "RECOMMENDATIONS_GET",
        [rec, i] { rec->OpenLink(i); }, 20));
    // The list takes a copy, so the slot's references have to be complete before this line.
    received.game.push_back(g);
  }
  // For the online games the place for a single recommendation is a bare box. The offline
  // counterpart below is a full slot with a button and a name.
  auto& only = element(w, "OnlyOne", *plate, kCentre, {0, 0}, {300, 300});
  only.setActive(false);
  received.onlyOne = Ref<SceneObject>(&only);

  // The maker's apps installed on the device, shown when no online recommendations are at hand:
  // the app's icon is the slot's button, a tap starts the app (the wrapper binds the taps).
  auto& installed = stretch(w, "OfflineSlots", *plate, 40);
  auto offlineSlot = [&](SceneObject& slot) {
    PluginWrapper::Game g;
    g.go = Ref<SceneObject>(&slot);
    // The handler is left empty on purpose, since the wrapper decides which app the button starts.
    auto& icon = button(w, "Button", slot, {0.5f, 1}, {0, -100}, {180, 180}, {1, 1, 1, 1}, "", {});
    g.button = Ref<engine::canvas::Button>(&icon);
    g.name = Ref<engine::canvas::Text>(&slotName(slot));
    return g;
  };
  for (int i = 0; i < 3; ++i)
    offline.game.push_back(offlineSlot(slotBox(installed, "App" + std::to_string(i), -270.0f + 270.0f * i)));
  // A fourth offline slot in the middle, for a single app. It overlaps the middle one of the
  // three, so the two are not meant to be shown together.
  offline.onlyOne = offlineSlot(slotBox(installed, "OnlyApp", 0));

  // Offline, with none of the maker's apps on the device, the panel says so.
  auto& none = label(w, "NoApps", *plate, kCentre, {0, 0}, {700, 120}, "NO_APPS_INSTALLED", 30);
  auto& notice = plate->addComponent<app::EmptyNotice>();
  // The label's text sits on a child, so its parent is taken here: the notice then switches the
  // whole box and not just the words.
  notice.notice = Ref<SceneObject>(none.object().parent());
  // The notice watches eight objects: three slots and one single place from each of the two sets.
  // They are copied from the lists, so this has to come after the last slot is made; a slot added
  // later would go unnoticed.
  for (auto& g : received.game) notice.watched.push_back(g.go);
  for (auto& g : offline.game) notice.watched.push_back(g.go);
  notice.watched.push_back(offline.onlyOne.go);
  notice.watched.push_back(received.onlyOne);
  ui.gameRecommendationsPanel = Ref<Qerto::Framework::UI::GameRecommendationsPanel>(&recs);
  ui.gameRecommendationsReceived = Ref<Qerto::Framework::UI::GameRecommendationsReceived>(&received);
}

// The alert is put together by hand instead of through panel(), so the modal area and the panel
// sounds that other panels need are added here explicitly.
void buildAlert(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::AlertPanel;
  auto& o = element(w, "AlertPanel", canvas, kCentre, {0, 0}, {560, 300});
  o.addComponent<engine::canvas::ModalArea>();
  auto& alert = o.addComponent<AlertPanel>();
  panelSounds(alert);
  auto& plate = stretch(w, "PanelAlert", o);
  image(plate, kPanelColor, "PanelBackground");
  alert.panelAlert = Ref<SceneObject>(&plate);
  // These three lists run in parallel: place i holds the name, the colour and the sound of alert
  // kind i. They have four entries, so kKinds may not exceed four, and the order must match the
  // numbers the panel uses.
  const char* kinds[] = {"None", "Progress", "Success", "Error"};
  const engine::Color colours[] = {kInk, kDarkBlue, kDarkGreen, kDarkRed};
  const char* sounds[] = {"AlertNone", "AlertProgress", "AlertSuccess", "AlertError"};
  for (int i = 0; i < AlertPanel::kKinds; ++i) {
    auto& group = stretch(w, kinds[i], plate, 20);
    // Each kind has its own group with its own text, and the panel's three lists grow together, so
    // one index fits them all.
    alert.groups.emplace_back(&group);
    auto& label = text(w, "Message", group, "", 28, colours[i]);
    alert.labels.emplace_back(&label);
    alert.audioClips.push_back(AssetLibrary::clip(sounds[i]));
  }
  // Group 1 is the "Progress" one from the list above. As its child, the icon is seen only while
  // that group is shown; reordering the kinds would move it to another alert.
  auto& icon = element(w, "ProgressIcon", *alert.groups[1], {0.5f, 0}, {0, 50}, {64, 64});
  image(icon, kBlue, "AccessIcon");
  alert.progressIcon = Ref<SceneObject>(&icon);
  for (auto [field, name] : {std::pair{&alert.titlePR, "TitlePR"},
                             {&alert.closePR, "ClosePR"},
                             {&alert.userNFPR, "UserNotFoundPR"},
                             {&alert.continuePR, "ContinuePR"}}) {
    // These four are plain stretched objects without a picture or text, switched off at the start.
    // The panel gets a reference to each.
    auto& extra = stretch(w, name, plate);
    extra.setActive(false);
    *field = Ref<SceneObject>(&extra);
  }
  ui.alertPanel = Ref<AlertPanel>(&alert);
}

// The splash is stacked by order of creation: a white ground, the logo with its wiper, the title,
// and last the fader, which covers the rest. Changing the order would let parts show through too
// early.
void buildSplash(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  auto& o = stretch(w, "Splash", canvas);
  image(o, {1, 1, 1, 1});
  auto& splash = o.addComponent<VumAppSplash>();
  o.addComponent<engine::SoundEmitter>().setClip(AssetLibrary::clip("SplashWipe"));
  auto& logoBox = element(w, "Logo", o, kCentre, {0, 60}, {320, 320});
  image(logoBox, {1, 1, 1, 1}, "SplashLogo");
  // The wiper covers the logo and moves its left edge to the right to uncover it.
  auto& wiper = stretch(w, "Wiper", logoBox);
  // The wiper is the same white as the ground, so the logo seems to appear by itself while the
  // wiper gives way.
  splash.wiper = Ref<engine::canvas::Image>(&image(wiper, {1, 1, 1, 1}));
  auto& titleBox = element(w, "Title", o, kCentre, {0, -170}, {600, 80});
  auto& title = titleBox.addComponent<engine::canvas::Text>();
  title.text = "vumvum";
  title.fontSize = 56;
  title.alignment = engine::canvas::TextAlignment::MiddleCenter;
  title.color = VumAppSplash::kTextColor;
  title.raycastTarget = false;
  splash.text = Ref<engine::canvas::Text>(&title);
  auto& fader = stretch(w, "Fader", o);
  // The fader starts fully black, so the splash begins from a dark screen.
  splash.fader = Ref<engine::canvas::Image>(&image(fader, {0, 0, 0, 1}));
  // The title's sound has its own emitter on the fader, because the one on the splash object
  // already holds the wipe's clip.
  fader.addComponent<engine::SoundEmitter>().setClip(AssetLibrary::clip("SplashTitle"));
  ui.splashScreen = Ref<VumAppSplash>(&splash);
}

// A console on a canvas of its own. Its sorting order of 100 against the platform canvas's 10
// draws it above the panels, and under the platform object it stays when the scene changes.
void buildDebugConsole(engine::World& w, SceneObject& platform) {
  using Qerto::Framework::Managers::VumDebug;
  auto& o = w.create("VumDebug", &platform);
  auto& canvas = o.addComponent<engine::canvas::Canvas>();
  canvas.setReferenceResolution(kReferenceResolution);
  canvas.sortingOrder = 100;
  auto& console = o.addComponent<VumDebug>();
  auto& view = element(w, "ScrollView", o, {0, 1}, {330, -200}, {640, 380});
  image(view, {0, 0, 0, 0.6f});
  // Cuts off the lines that reach beyond the view, since the list inside it can grow taller than
  // the box.
  view.addComponent<engine::canvas::RectMask>();
  // The lines one under another from the top, the list as tall as its lines; the scroll stays at
  // its bottom, where the newest line is, until a person scrolls back.
  auto& content = w.create("Content", &view);
  // The list is tied to the view's top edge across its whole width, 6 in from the left, the right
  // and the top. With the pivot at its top it grows downwards as lines are added.
  content.addComponent<engine::canvas::RectTransform>().place({0, 1}, {1, 1}, {6, -6}, {-6, -6}, {0.5f, 1});
  auto& lines = content.addComponent<engine::canvas::VerticalLayout>();
  lines.paddingLeft = 4;
  lines.paddingRight = 4;
  auto& area = view.addComponent<engine::canvas::ScrollArea>();
  area.content = Ref<engine::canvas::RectTransform>(content.getComponent<engine::canvas::RectTransform>());
  area.viewport = Ref<engine::canvas::RectTransform>(view.getComponent<engine::canvas::RectTransform>());
  area.setVerticalNormalizedPosition(0);
  console.scrollView = Ref<SceneObject>(&view);
  // Copied from the scroll area, so that the console adds its lines to the very list that is being
  // scrolled.
  console.content = area.content;
  // Builds a new line each time the console asks for one: a strip 24 high, anchored to the top,
  // with the text on a child. It captures nothing and takes the world as an argument, so it stays
  // valid after this function has returned. The line has no parent yet; the caller puts it in the
  // list.
  console.deugTextPrefab = [](engine::World& world) -> SceneObject& {
    auto& line = world.create("Line");
    auto& rt = line.addComponent<engine::canvas::RectTransform>();
    rt.place({0, 1}, {1, 1}, {0, -24}, {0, 0});
    auto& t = world.create("Label", &line).addComponent<engine::canvas::Text>();
    t.fontSize = 16;
    t.color = {1, 1, 1, 1};
    t.raycastTarget = false;
    return line;
  };
}

}  // namespace

void buildStart(engine::World& w) {
  const PlatformConfig& config = PlatformConfig::current();
  auto& platform = w.create("Platform");
  // What is created under this object survives the change to the menu and the play scenes, which
  // therefore find the UI root and its panels still there.
  platform.keepAcrossLoads();

  auto& manager = w.create("VumApp", &platform);
  // The managers must not wake before the panels they may call on exist. The object is therefore
  // switched on only near the end of this function.
  manager.setActive(false);
  auto& app = manager.addComponent<VumApp>();
  app.gameID = config.gameID;
  app.debug = config.debug;
  app.icon = "AppIcon";
  manager.addComponent<Qerto::Framework::Managers::VumComunications>().URLType = config.URLType;
  manager.addComponent<Qerto::Framework::Managers::VumSaveCache>();
  manager.addComponent<Qerto::Framework::Managers::VumCache>();

  auto& canvasObject = w.create("Canvas", &platform);
  // The canvas, the event dispatcher and the pointer module share one object with the UI root, and
  // the panels below are made as its children.
  auto& canvas = canvasObject.addComponent<engine::canvas::Canvas>();
  canvas.setReferenceResolution(kReferenceResolution);
  canvas.sortingOrder = 10;
  canvasObject.addComponent<engine::canvas::EventDispatcher>();
  canvasObject.addComponent<engine::canvas::PointerInputModule>();
  auto& ui = canvasObject.addComponent<VumAppUI>();

  // The dimmer is the canvas's first child, so it lies behind the panels that follow and can
  // darken the scene without covering them. It starts transparent and switched off.
  auto& dimmer = stretch(w, "Dimmer", canvasObject);
  ui.backdroundDimmer = Ref<engine::canvas::Image>(&image(dimmer, {0, 0, 0, 0}));
  dimmer.setActive(false);

  // The order of these calls is the stacking order on the canvas. The alert comes after the
  // account panels so that it can lie over them, and the parents' corner and gate come after the
  // alert.
  buildLogin(w, canvasObject, ui);
  buildActiveSession(w, canvasObject, ui);
  auto& reg = buildRegister(w, canvasObject, ui);
  buildPasswordReset(w, canvasObject, ui);
  buildUserDelete(w, canvasObject, ui);
  const TermsParts terms = buildTerms(w, canvasObject, ui);
  // Registration was built before the terms panel, so its references to the plate and the two
  // pages are filled in only now. With them it can open the terms on the right page.
  reg.panelpt = Ref<SceneObject>(terms.plate);
  reg.scrollPanelTerms = Ref<SceneObject>(terms.termsPage);
  reg.scrollPanelPrivacy = Ref<SceneObject>(terms.privacyPage);
  buildVersionUpdate(w, canvasObject, ui);
  buildTrophies(w, canvasObject, ui);
  buildRecommendations(w, canvasObject, ui);
  buildAlert(w, canvasObject, ui);
  buildParentsCorner(w, canvasObject);
  buildParentGate(w, canvasObject, ui);

  auto& access = element(w, "AccessIcon", canvasObject, {1, 1}, {-50, -50}, {64, 64});
  image(access, {1, 1, 1, 1}, "AccessIcon");
  access.setActive(false);
  ui.accessIcon = Ref<SceneObject>(&access);

  // The splash is the last child added to the canvas, so it covers the panels and the access icon
  // while it runs.
  buildSplash(w, canvasObject, ui);
  buildDebugConsole(w, platform);
  // The interface is complete, so the managers may start.
  manager.setActive(true);

  // The loader is made outside the platform object, so it goes away with the start scene and does
  // not follow into the menu it loads.
  w.create("NextSceneLoader").addComponent<NextSceneLoader>().nextSceneIndex = kMenu;
}

}  // namespace app::scenes
