/*
 * Checks the alert panel, the deletion dialog and the two components that hide panel controls
 * while an alert is up. The Alerts fixture builds a small scene with the alert among its sibling
 * panels, and tests drive it through Show(), SetMessage() and Hide(). AlertBehaviours builds loose
 * objects and hands them to a component by reference. Time moves only through frame() and
 * runFor(), so an assertion placed before the next step sees the immediate effect of a call, and
 * one placed after it sees the delayed effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/Text.h"
#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"
#include "ui/AlertDeletePanel.h"
#include "ui/AlertPanel.h"
#include "ui/BehaviourAlertPanel.h"

namespace {

using namespace engine;
using engine::canvas::InteractionGroup;
using engine::canvas::Text;
using Qerto::Framework::UI::AlertDeletePanel;
using Qerto::Framework::UI::AlertPanel;
using Qerto::Framework::UI::EAlertType;

// The alert beside two panels under one parent, as the UI layout places it.
class Alerts : public testing_support::WorldTest {
 protected:
  Alerts() {
    root = &world().create("Panels");
    login = &world().create("Login", root);
    loginGroup = &login->addComponent<InteractionGroup>();
    // Nested one level deeper than Login, so the tests also cover groups that are not direct
    // children of a sibling panel.
    auto& inner = world().create("Inner", login);
    innerGroup = &inner.addComponent<InteractionGroup>();
    innerGroup->interactable = false;  // a panel had blocked its own part already
    auto& closed = world().create("Closed", root);
    closedGroup = &closed.addComponent<InteractionGroup>();
    // Inactive on purpose: blocking and unblocking are expected to reach groups in closed panels
    // too.
    closed.setActive(false);

    auto& o = world().create("Alert", root);
    alert = &o.addComponent<AlertPanel>();
    ownGroup = &o.addComponent<InteractionGroup>();
    // The index is the alert kind: the tests expect None at 0, Progress at 1, Success at 2 and
    // Error at 3. The three arrays must stay in that order. Each clip lasts 0.3 s, which the waits
    // in the tests rely on.
    for (int i = 0; i < 4; ++i) {
      auto& g = world().create("Group" + std::to_string(i), &o);
      alert->groups.push_back(Ref<SceneObject>(&g));
      alert->labels.push_back(Ref<Text>(&world().create("Label", &g).addComponent<Text>()));
      alert->audioClips.push_back(SoundClip::sine("kind" + std::to_string(i), 300 + 100 * i, 0.5, 0.3));
    }
    alert->panelAlert = Ref<SceneObject>(&world().create("Content", &o));
    titlePR = &world().create("TitlePR", root);
    alert->titlePR = Ref<SceneObject>(titlePR);
    frame();  // start step: the alert hides itself
  }

  // Position i tells whether the content of kind i is switched on; at most one should be.
  std::vector<bool> activeGroups() const {
    std::vector<bool> out;
    for (auto& g : alert->groups) out.push_back(g->activeSelf());
    return out;
  }
  // The order is login, inner, closed, then the alert's own group; the expected lists below depend
  // on it.
  std::vector<bool> interactableGroups() const {
    return {loginGroup->interactable, innerGroup->interactable, closedGroup->interactable, ownGroup->interactable};
  }
  SoundEmitter& sound() { return alert->cachedAudioSource(); }

  SceneObject* root;
  SceneObject* login;
  SceneObject* titlePR;
  InteractionGroup *loginGroup, *innerGroup, *closedGroup, *ownGroup;
  AlertPanel* alert;
};

// Show() sets the group and the label at once, while the sound, the content panel, the hidden
// title and the blocking wait for the next frame.
TEST_F(Alerts, ProgressAlertLoopsItsSoundAndBlocksEveryPanelBesideIt) {
  EXPECT_FALSE(alert->object().activeSelf());
  alert->Show("Entrando", EAlertType::Progress, 0);
  EXPECT_EQ(activeGroups(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(alert->labels[1]->text, "Entrando");
  EXPECT_FALSE(sound().isPlaying());

  frame();  // OnShow
  EXPECT_EQ(sound().clip(), alert->audioClips[1]);
  EXPECT_TRUE(sound().loop());
  EXPECT_TRUE(sound().isPlaying());
  EXPECT_TRUE(alert->panelAlert->activeSelf());
  EXPECT_FALSE(titlePR->activeSelf());
  // The alert's own group is blocked as well, and so is the one inside the inactive panel.
  EXPECT_EQ(interactableGroups(), (std::vector<bool>{false, false, false, false}));

  // The looping sound goes on through the animation and beyond the clip's length.
  world().runFor(1);
  EXPECT_TRUE(sound().isPlaying());
}

// The last argument of SetMessage() decides whether the sound follows the new kind.
TEST_F(Alerts, SwitchingKindsWithAndWithoutSound) {
  alert->Show("Entrando", EAlertType::Progress, 0);
  // Lets the 0.5 s pop-in finish before the kind changes.
  world().runFor(0.6);

  // Without sound: group and text change, the progress loop goes on.
  alert->SetMessage("Casi", EAlertType::Success, false);
  EXPECT_EQ(activeGroups(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(sound().clip(), alert->audioClips[1]);
  EXPECT_TRUE(sound().loop());

  // With sound, the emitter takes the clip of the new kind and stops looping, since of the kinds
  // tried here Progress is the one that loops.
  alert->SetMessage("Sin internet", EAlertType::Error, true);
  EXPECT_EQ(activeGroups(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(alert->labels[3]->text, "Sin internet");
  EXPECT_EQ(alert->labels[2]->text, "Casi");  // other labels keep their text
  EXPECT_EQ(alert->curretAlertType, EAlertType::Error);
  EXPECT_EQ(sound().clip(), alert->audioClips[3]);
  EXPECT_FALSE(sound().loop());
  EXPECT_TRUE(sound().isPlaying());
  // Longer than the 0.3 s clip, so a sound that still looped would be caught here.
  world().runFor(0.4);
  EXPECT_FALSE(sound().isPlaying());  // played once
}

// Unblocking does not restore earlier states: the inner group was off before the alert came and is
// on afterwards. Code that needs a group to stay off has to set it again after the alert has gone.
TEST_F(Alerts, HidingUnblocksEveryGroupIncludingThoseBlockedBefore) {
  alert->Show("Entrando", EAlertType::Progress, 0);
  world().runFor(0.6);
  alert->SetMessage("Listo", EAlertType::Success, true);
  alert->invoke("Hide", 2.0);
  // The call by name falls due at 2.0 s, so here the pop-out has just begun and the panels are
  // still blocked.
  world().runFor(2.0);
  EXPECT_TRUE(alert->object().activeSelf());  // the pop-out runs
  EXPECT_FALSE(loginGroup->interactable);
  // Slightly more than the 0.5 s pop-out, so that its end has been handled.
  world().runFor(0.55);
  EXPECT_FALSE(alert->object().activeSelf());
  EXPECT_FALSE(alert->panelAlert->activeSelf());
  EXPECT_EQ(interactableGroups(), (std::vector<bool>{true, true, true, true}));
}

// 0.9 s at 100 degrees per second makes 90 degrees. The angle is read by rotating the x axis and
// taking atan2 of the result, where a positive value means counter-clockwise.
TEST_F(Alerts, ProgressIconTurnsAHundredDegreesPerSecond) {
  auto& icon = world().create("Spinner", alert->groups[1].get());
  alert->progressIcon = Ref<SceneObject>(&icon);
  alert->Show("Entrando", EAlertType::Progress, 0);
  world().runFor(0.9);
  Vec3 right = icon.transform().localRotation().rotate({1, 0, 0});
  EXPECT_NEAR(std::atan2(right.y, right.x) * 180 / 3.14159265, 90.0, 0.1);  // counter-clockwise
}

// Leaves two groups, one label and three clips, so Error, at index 3, lies beyond the end of each
// array.
TEST_F(Alerts, ShortPerKindArraysLogAnErrorAndAreSkipped) {
  alert->groups.resize(2);
  alert->labels.resize(1);
  alert->audioClips.resize(3);
  alert->SetMessage("Error", EAlertType::Error, true);
  // Both remaining groups are switched off although the wanted one does not exist.
  EXPECT_EQ(activeGroups(), (std::vector<bool>{false, false}));
  // Groups are checked for each kind, not just the requested one: index 1 is still there, so
  // Progress is not reported, while 2 and 3 are. Labels and sounds are looked up for the requested
  // kind.
  EXPECT_TRUE(log().contains(LogLevel::Error, "no group for kind Progress") == false);
  EXPECT_TRUE(log().contains(LogLevel::Error, "no group for kind Success"));
  EXPECT_TRUE(log().contains(LogLevel::Error, "no group for kind Error"));
  EXPECT_TRUE(log().contains(LogLevel::Error, "no label for kind Error"));
  EXPECT_TRUE(log().contains(LogLevel::Error, "no sound for kind Error"));
  EXPECT_FALSE(sound().isPlaying());

  // A kind within the arrays still works.
  alert->SetMessage("Hola", EAlertType::None, true);
  EXPECT_EQ(alert->labels[0]->text, "Hola");
  EXPECT_EQ(sound().clip(), alert->audioClips[0]);
}

// Cancel() switches the content off immediately, but the dialog's own object stays active until
// its pop-out has ended.
TEST_F(Alerts, DeletionDialogCancelTakesItsContentAtOnce) {
  auto& o = world().create("DeleteDialog", root);
  auto& dialog = o.addComponent<AlertDeletePanel>();
  auto& content = world().create("Dialog", &o);
  dialog.alertPanel = Ref<SceneObject>(&content);
  // Runs the dialog's start step, so that Show() acts on a panel that has already started.
  frame();
  dialog.Show(0.5f);
  // Goes past the 0.5 s given to Show(), after which the content must be visible.
  world().runFor(0.6);
  EXPECT_TRUE(content.activeSelf());
  dialog.Cancel();
  EXPECT_FALSE(content.activeSelf());
  EXPECT_TRUE(o.activeSelf());
  world().runFor(0.55);
  EXPECT_FALSE(o.activeSelf());
}

// The account panels' controls, watched by the two behaviour components.
class AlertBehaviours : public testing_support::WorldTest {
 protected:
  SceneObject& make(const char* name) { return world().create(name); }
  Ref<SceneObject> ref(SceneObject& o) { return Ref<SceneObject>(&o); }
};

// The component compares panel states once per frame, so each change below needs a frame() before
// its effect can be checked. The alert object starts active, which is why the first frame hides
// the controls.
TEST_F(AlertBehaviours, LoginControlsHideWhileTheAlertIsUpAndReturnAFrameAfter) {
  auto& alertObject = make("Alert");
  auto& loginPanel = make("Login");
  auto& userName = make("UserName");
  auto& button = make("LoginButton");
  auto& resetPanel = make("Reset");
  auto& newPassword = make("NewPassword");
  auto& titlePR = make("TitlePR");
  auto& closePR = make("ClosePR");
  auto& registerPanel = make("Register");
  auto& registerCanvas = make("RegisterCanvas");
  // With the register panel closed, the condition for touching its canvas fails; the canvas must
  // keep its state although the alert is up.
  registerPanel.setActive(false);
  // passwordLogin and forgotPasswordLogin stay unset here, to exercise the warning checked at the
  // end.
  auto& b = make("Behaviour").addComponent<BehaviourAlertPanel>();
  b.alertPanel = ref(alertObject);
  b.loginPanel = ref(loginPanel);
  b.userNameLogin = ref(userName);
  b.loginButton = ref(button);
  b.passwordResetPanel = ref(resetPanel);
  b.PNewPassword = ref(newPassword);
  b.titlePR = ref(titlePR);
  b.closePR = ref(closePR);
  b.registerPanel = ref(registerPanel);
  b.registerCanvas = ref(registerCanvas);

  frame();
  EXPECT_FALSE(userName.activeSelf());
  EXPECT_FALSE(button.activeSelf());
  EXPECT_FALSE(titlePR.activeSelf());
  EXPECT_TRUE(registerCanvas.activeSelf());  // its guard does not hold: untouched

  alertObject.setActive(false);
  frame();
  EXPECT_TRUE(userName.activeSelf());
  EXPECT_TRUE(button.activeSelf());
  // The recovery panel with its new-password panel: its controls stay hidden.
  EXPECT_FALSE(titlePR.activeSelf());
  EXPECT_FALSE(closePR.activeSelf());
  // Closing the new-password panel lifts the condition that kept the recovery controls hidden,
  // with no change to the alert.
  newPassword.setActive(false);
  frame();
  EXPECT_TRUE(titlePR.activeSelf());

  // The unset references are named once.
  EXPECT_EQ(log().count("BehaviourAlertPanel on 'Behaviour' has no passwordLogin, forgotPasswordLogin"), 1u);
}

// The one-answer recovery step over the recovery panel: its controls follow the alert, and the
// recovery panel's own controls stay hidden behind it.
TEST_F(AlertBehaviours, OneAnswerControlsFollowTheAlertWhileTheirPanelIsActive) {
  auto& alertObject = make("Alert");
  auto& resetPanel = make("Reset");
  auto& titlePR = make("TitlePR");
  auto& pm1 = make("PM1");
  // These four are handled as one set: title, question, answer and continue button follow the
  // alert together.
  SceneObject* controls[] = {&make("TitlePM1"), &make("Question"), &make("Answer"), &make("Continue")};
  auto& b = make("Behaviour").addComponent<BehaviourAlertPanel>();
  b.alertPanel = ref(alertObject);
  b.passwordResetPanel = ref(resetPanel);
  b.titlePR = ref(titlePR);
  b.PM1 = ref(pm1);
  b.titlePM1 = ref(*controls[0]);
  b.questionDropdownPM1 = ref(*controls[1]);
  b.answerDropdownPM1 = ref(*controls[2]);
  b.continuePM1 = ref(*controls[3]);
  // Reads the states anew at each call, so one helper serves the checks before and after each
  // frame.
  auto shown = [&] {
    std::vector<bool> active;
    for (auto* c : controls) active.push_back(c->activeSelf());
    return active;
  };

  frame();
  EXPECT_EQ(shown(), std::vector<bool>(4, false));
  alertObject.setActive(false);
  frame();
  EXPECT_EQ(shown(), std::vector<bool>(4, true));
  EXPECT_FALSE(titlePR.activeSelf()) << "the one-answer step covers the recovery panel";

  // Without the one-answer panel its controls are not touched, and the recovery panel's return.
  pm1.setActive(false);
  alertObject.setActive(true);
  frame();
  EXPECT_EQ(shown(), std::vector<bool>(4, true));
  alertObject.setActive(false);
  frame();
  // With the one-answer panel closed and the alert gone, nothing covers the recovery panel and its
  // title returns.
  EXPECT_TRUE(titlePR.activeSelf());
}

// Uses the separate component for the deletion panel, which follows the same rule: it changes the
// controls only while their panel is active.
TEST_F(AlertBehaviours, DeletionControlsFollowTheAlertWhileTheirPanelIsActive) {
  auto& alertObject = make("Alert");
  auto& panel = make("DeletePanel");
  auto& field = make("UserNameDelete");
  auto& button = make("DeleteButton");
  auto& b = make("Behaviour").addComponent<BehaviourAlertDeletePanel>();
  b.alertPanel = ref(alertObject);
  b.deleteUserPanel = ref(panel);
  b.userNameDelete = ref(field);
  b.deleteButton = ref(button);
  frame();
  EXPECT_FALSE(field.activeSelf());
  EXPECT_FALSE(button.activeSelf());
  alertObject.setActive(false);
  frame();
  EXPECT_TRUE(field.activeSelf());

  // Without its panel active, nothing is touched.
  panel.setActive(false);
  alertObject.setActive(true);
  frame();
  // Still visible from the step before, although the alert is up again.
  EXPECT_TRUE(field.activeSelf());
}

}  // namespace
