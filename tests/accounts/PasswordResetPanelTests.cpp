/*
 * Walks the password recovery from the user name to the saved password against a scripted server.
 * The recovery panel searches for the account, the reply's tq picks one of two answer panels, and
 * a right answer leads to the new-password panel. The player's id travels between these panels in
 * the static PasswordResetPanel::userID, so the tests follow when it is set, kept and emptied. All
 * panels share one alert, and helpers such as findUser() and answer() script the reply, tap the
 * button and return once the progress alert has been answered. Delays are checked from both sides
 * by running simulated time in small steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/PasswordResetMethod1Panel.h"
#include "accounts/PasswordResetMethod2Panel.h"
#include "accounts/PasswordResetNewPasswordPanel.h"
#include "accounts/PasswordResetPanel.h"
#include "engine/canvas/Dropdown.h"
#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

using Qerto::Framework::UI::PasswordResetMethod1Panel;
using Qerto::Framework::UI::PasswordResetMethod2Panel;
using Qerto::Framework::UI::PasswordResetNewPasswordPanel;
using Qerto::Framework::UI::PasswordResetPanel;
using Options = std::vector<std::string>;

constexpr const char* kNewPassword = "n3w-Secret";
const std::string kBegin = API + "/user/recover/begin";
const std::string kEnd = API + "/user/recover/end";
const std::string kReset = API + "/user/reset";
constexpr const char* kNoInternet = "No internet connection. Please try again later.";

// One question: the second is not offered, and the third question's answers come third.
const char* kMethod1 = R"({"s":800,"m":"RECOVER_USER_FOUND","tq":1,
  "qs":[{"id":"1","question":"Mom?","status":"1"},{"id":"2","question":"Pet?","status":"0"},
        {"id":"3","question":"School?","status":"1"}],
  "n1":[{"id":"11","answer":"Ana","status":"1"},{"id":"12","answer":"Eva","status":"0"}],
  "n2":[{"id":"21","answer":"Rex","status":"1"}],
  "n3":[{"id":"31","answer":"Sun","status":"1"},null,{"id":"32","answer":"Moon","status":"1"}]})";
// Three answers, every one offered whatever its status.
const char* kMethod2 = R"({"s":800,"m":"RECOVER_USER_FOUND","tq":2,
  "a1":[{"id":"a","answer":"Red","status":"1"},{"id":"b","answer":"Blue","status":"0"}],
  "a2":[null,{"id":"c","answer":"Cat","status":"0"},{"id":"d","answer":"Dog","status":"1"}],
  "a3":[{"id":"e","answer":"Pizza","status":"x"}]})";
// The id in player_data is what the recovery needs from a right answer: it becomes userID and is
// later sent as pi with the new password.
const char* kRightAnswer = R"({"s":800,"m":"RECOVER_ANSWER_OK","player_data":{"id":"42","username":"sol"}})";
const char* kWrongAnswer = R"({"s":807,"m":"ERROR_WRONG_ANSWER"})";

// The recovery panel with its two method panels and the new-password panel above it, each a
// sibling of the alert so the alert blocks them, wired as the layout wires them.
class PasswordResetTest : public AccountsWorld {
 protected:
  // Runs anew for each test. The panels are built and joined first, then one frame passes with all
  // references in place, and only then is the recovery panel opened.
  PasswordResetTest() {
    SceneObject& root = *canvasRoot;
    SceneObject* plate = nullptr;
    // panel() hands back the content plate through its last argument. The controls go on the
    // plate, so a test can tell content that was switched off from a panel that was hidden as a
    // whole.
    recovery = &panel<PasswordResetPanel>(root, "PasswordResetPanel", plate);
    recovery->panelPasswordReset = plate;
    // The handlers capture this local copy of the pointer, so they hold the panel itself and do
    // not reach it through the fixture.
    PasswordResetPanel* r = recovery;
    recovery->userNameField = &element(*plate, "UserName", 100, 500).addComponent<engine::canvas::InputField>();
    recovery->userNameField->onValueChanged.subscribe([r](const std::string& s) { r->ValidateUser(s); });
    recovery->findUserButton = &button(*plate, "FindButton", 100, 400, [r] { r->FindUser(); });
    closeButton = &button(*plate, "CloseButton", 1000, 20, [r] { r->Close(); });

    SceneObject* plate1 = nullptr;
    method1 = &panel<PasswordResetMethod1Panel>(root, "Method1Panel", plate1);
    method1->panel1Method = plate1;
    PasswordResetMethod1Panel* m1 = method1;
    method1->method1QuestionDropdown = &dropdown(*plate1, "Question", 100, 620);
    // The question's index is passed on because it decides which answers are listed; the answer's
    // handler below needs no index and just checks again whether the user may continue.
    method1->method1QuestionDropdown->onValueChanged.subscribe([m1](int i) { m1->SetMethod1Question(i); });
    method1->method1AnswerDropdown = &dropdown(*plate1, "Answer", 700, 620);
    method1->method1AnswerDropdown->onValueChanged.subscribe([m1](int) { m1->ValidateData(); });
    method1->method1QuestionContinueButton =
        &button(*plate1, "Continue", 100, 100, [m1] { m1->PasswordResetContinue(); });
    // The recovery panel gets both the method panel and its plate, since a search has to show the
    // one and have the other active.
    recovery->method1Panel = method1;
    recovery->panelMethod1 = plate1;

    SceneObject* plate2 = nullptr;
    method2 = &panel<PasswordResetMethod2Panel>(root, "Method2Panel", plate2);
    method2->panel2Method = plate2;
    PasswordResetMethod2Panel* m2 = method2;
    for (int k = 0; k < 3; ++k) {
      // The left edges come to 50, 470 and 890. With dropdowns 400 wide that leaves a gap of 20,
      // so a tap on one cannot land on its neighbour.
      auto& d = dropdown(*plate2, "Answer" + std::to_string(k + 1), 50 + 420.0f * k, 620);
      d.onValueChanged.subscribe([m2](int) { m2->ValidateUserData(); });
      // The order here is the order of the lists: position 0 shows a1, position 1 shows a2 and
      // position 2 shows a3.
      method2->method2AnswerDropdowns.emplace_back(&d);
    }
    method2->method2QuestionContinueButton =
        &button(*plate2, "Continue", 100, 100, [m2] { m2->PasswordResetContinue(); });
    recovery->method2Panel = method2;
    recovery->panelMethod2 = plate2;

    SceneObject* plate3 = nullptr;
    newPassword = &panel<PasswordResetNewPasswordPanel>(root, "NewPasswordPanel", plate3);
    newPassword->panelPasswordNew = plate3;
    // This is the recovery panel's own plate, shared so that a saved password can switch off the
    // content of both panels.
    newPassword->panelPRP = recovery->panelPasswordReset;
    PasswordResetNewPasswordPanel* n = newPassword;
    newPassword->newPasswordField =
        &element(*plate3, "NewPassword", 600, 500).addComponent<engine::canvas::InputField>();
    newPassword->confirmNewPasswordField =
        &element(*plate3, "ConfirmNewPassword", 600, 400).addComponent<engine::canvas::InputField>();
    newPassword->resetPasswordButton = &button(*plate3, "SaveButton", 600, 300, [n] { n->PasswordReset(); });
    recovery->newPasswordPanel = newPassword;
    recovery->panelNewPassword = plate3;

    ui->resetPasswordPanel = recovery;
    frame();
    open(*recovery);
  }

  engine::canvas::Dropdown& dropdown(SceneObject& parent, const std::string& name, float x, float y) {
    return element(parent, name, x, y, 400, 50).addComponent<engine::canvas::Dropdown>();
  }
  // Picks an entry with the pointer, as a user would, so the dropdown's own change handling runs.
  // A failed ASSERT leaves just this helper, and the calling test goes on.
  void choose(engine::canvas::Dropdown& d, int index) {
    tap(d);
    ASSERT_TRUE(d.isExpanded());
    auto rect = d.choiceRect(index);
    ASSERT_TRUE(rect.has_value());
    dispatcher->click(rect->center());
    ASSERT_EQ(d.value(), index);
  }

  // Whether the progress alert was answered: switched to another kind, or popping out (a pop-out
  // swells the alert from the frame after the reply).
  bool progressAnswered() const {
    // Any one of the three signs is enough. A reply that opens the next panel leaves the kind at
    // Progress, so there the answer shows only in the alert's leaving: a scale above 1 while it
    // swells, or no alert at all.
    return alert->curretAlertType != EAlertType::Progress || !alertUp() ||
           alert->object().transform().localScale().x > 1.0f;
  }
  // Types the user name and presses find with this reply scripted; returns once it is handled.
  void findUser(const std::string& reply) {
    server.reply(kBegin, {200, reply});
    // Counted before the tap, so that the check at the end can tell whether this search reached
    // the server.
    const size_t before = server.requestsTo(kBegin).size();
    // Cleared first because one test may search several times, and the name sent has to be just
    // the newly typed one.
    recovery->userNameField->setText("");
    type(*recovery->userNameField, "sol");
    tap(*recovery->findUserButton);
    ASSERT_TRUE(alertUp());
    EXPECT_EQ(alert->curretAlertType, EAlertType::Progress);
    EXPECT_EQ(alertText(), "Looking for your account...");
    frame();
    ASSERT_TRUE(runUntil([&] { return progressAnswered(); }));
    // With the server out of reach the count stays the same, and there is no form to compare.
    if (server.requestsTo(kBegin).size() > before) {
      EXPECT_EQ(server.requestsTo(kBegin).back().form(), (Fields{{"us", "sol"}}));
    }
  }
  // Presses continue with the reply scripted; returns once it is handled.
  void answer(engine::canvas::Button& continueButton, const std::string& reply) {
    // Both methods send their answers to the same address and differ in the form's tq and answer
    // fields, so one helper serves both.
    server.reply(kEnd, {200, reply});
    const size_t before = server.requestsTo(kEnd).size();
    ASSERT_TRUE(continueButton.isInteractable());
    tap(continueButton);
    ASSERT_TRUE(alertUp());
    EXPECT_EQ(alertText(), "Checking your answer...");
    frame();
    ASSERT_TRUE(runUntil([&] { return progressAnswered(); }));
    // Exactly one request for each tap. This makes the helper unfit for an unreachable server,
    // where the test taps the button itself.
    EXPECT_EQ(server.requestsTo(kEnd).size(), before + 1);
  }
  // Opens the method 1 panel for the user and waits for its pop-in.
  void toMethod1() {
    findUser(kMethod1);
    // The half-second wait before the next panel plus its pop-in fit into 1.1 s.
    world().runFor(1.1);
    ASSERT_TRUE(shown(method1));
  }
  // Goes through method 1 with a right answer, so userID holds 42 when this returns.
  void toNewPassword() {
    toMethod1();
    answer(*method1->method1QuestionContinueButton, kRightAnswer);
    world().runFor(1.1);
    ASSERT_TRUE(shown(newPassword));
  }
  // The comparison is exact on purpose: a panel that is popping in or out has another scale, so 1
  // means that it stands still at full size.
  bool scaledToOne(const engine::Component* p) const { return p->object().transform().localScale().x == 1.0f; }

  // Set once by the constructor; nothing here deletes what they point to.
  PasswordResetPanel* recovery = nullptr;
  engine::canvas::Button* closeButton = nullptr;
  PasswordResetMethod1Panel* method1 = nullptr;
  PasswordResetMethod2Panel* method2 = nullptr;
  PasswordResetNewPasswordPanel* newPassword = nullptr;
};

TEST_F(PasswordResetTest, TheFindUserButtonNeedsAName) {
  EXPECT_EQ(recovery->userNameField->text(), "");
  EXPECT_FALSE(recovery->findUserButton->interactable);
  type(*recovery->userNameField, "s");
  EXPECT_TRUE(recovery->findUserButton->interactable);
  // One key press removes the single letter, so the input is empty again and the button has to
  // follow.
  dispatcher->pressKey(engine::Key::Backspace);
  EXPECT_FALSE(recovery->findUserButton->interactable);
}

TEST_F(PasswordResetTest, AFindUserReplyWithoutAUsableMethodShowsItsTextUnchangedAndStays) {
  struct Case {
    const char* reply;
    const char* shown;  // null: the progress alert just goes
  };
  // The first two accounts are found, but the lists their method needs are absent or empty. The
  // third names a method 3, for which the progress alert leaves without an error. The other codes
  // show m as it came, without looking up a translation, and 801 has no m, so its error is blank.
  const Case cases[] = {
      {R"({"s":800,"m":"RECOVER_USER_FOUND","tq":1,"n1":[{"id":"1","answer":"x","status":"1"}]})",
       "We could not find the recovery questions of this account."},
      {R"({"s":800,"m":"RECOVER_USER_FOUND","tq":2,"a1":[],"a3":[]})",
       "We could not find the recovery questions of this account."},
      {R"({"s":800,"m":"RECOVER_USER_FOUND","tq":3,"qs":[],"a2":[]})", nullptr},
      {R"({"s":802,"m":"ERROR_MISSING_USER"})", "ERROR_MISSING_USER"},
      {R"({"s":806,"m":"ERROR_NON_EXISTING_USER"})", "ERROR_NON_EXISTING_USER"},
      {R"({"s":801})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    findUser(c.reply);
    if (c.shown) {
      EXPECT_EQ(alert->curretAlertType, EAlertType::Error);
      EXPECT_EQ(alertText(), c.shown);
      // The error must still be readable after 1.9 s and be gone at 2.6 s. A row without a text
      // skips this part and gives the progress alert 0.7 s to leave.
      world().runFor(1.9);
      EXPECT_TRUE(alertUp());
    }
    world().runFor(0.7);
    EXPECT_FALSE(alertUp());
    EXPECT_TRUE(hidden(method1));
    EXPECT_TRUE(hidden(method2));
    EXPECT_TRUE(shown(recovery));
    EXPECT_TRUE(recovery->findUserButton->isInteractable());
    alert->curretAlertType = EAlertType::None;
  }
  EXPECT_EQ(server.requestsTo(kEnd).size(), 0u);
}

TEST_F(PasswordResetTest, MethodOneListsTheChosenQuestionsAnswersAndLeadsThroughANewPasswordBackToLogIn) {
  // Filled in so that the checks after the save can show that both inputs were emptied.
  login->userNameField->setText("sol");
  login->passwordField->setText("forgotten");
  findUser(kMethod1);
  EXPECT_TRUE(alertUp()) << "the progress alert is popping out";
  world().runFor(0.45);
  // The search was answered 0.45 s ago, so the method panel may not have come yet; it is due after
  // half a second.
  EXPECT_FALSE(shown(method1));
  world().runFor(0.65);
  ASSERT_TRUE(shown(method1));
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(recovery->panelMethod1->activeSelf());
  // The question with status 0 is left out, so the second choice is the third question in the
  // server's list. The same rule leaves Eva out of the first answers.
  EXPECT_EQ(method1->method1QuestionDropdown->options(), (Options{"Mom?", "School?"}));
  EXPECT_EQ(method1->method1AnswerDropdown->options(), (Options{"Ana"})) << "the first question's offered answers";
  EXPECT_TRUE(method1->method1QuestionContinueButton->interactable);

  // Choice 1 stands for place 3 in the reply, so the answers come from n3 and not from n2. The
  // null entry in n3 is skipped.
  choose(*method1->method1QuestionDropdown, 1);
  EXPECT_EQ(method1->method1AnswerDropdown->options(), (Options{"Sun", "Moon"}))
      << "the answers of the question at its place in the server's list";
  choose(*method1->method1AnswerDropdown, 1);
  answer(*method1->method1QuestionContinueButton, kRightAnswer);
  // The form names the question as 3 and not by its position in the dropdown, and gives the answer
  // as its text.
  EXPECT_EQ(server.requestsTo(kEnd).back().form(), (Fields{{"us", "sol"}, {"tq", "1"}, {"qs", "3"}, {"aw", "Moon"}}));
  EXPECT_EQ(PasswordResetPanel::userID, "42");
  EXPECT_FALSE(method1->panel1Method->activeSelf());
  world().runFor(0.45);
  EXPECT_FALSE(shown(newPassword));
  world().runFor(0.65);
  ASSERT_TRUE(shown(newPassword));
  EXPECT_TRUE(hidden(method1));
  EXPECT_TRUE(shown(recovery)) << "the recovery panel stays beneath";

  type(*newPassword->newPasswordField, kNewPassword);
  type(*newPassword->confirmNewPasswordField, kNewPassword);
  EXPECT_EQ(newPassword->newPasswordField->displayText(), std::string(std::string(kNewPassword).size(), '*'));
  EXPECT_EQ(newPassword->confirmNewPasswordField->displayText(), std::string(std::string(kNewPassword).size(), '*'));
  server.reply(kReset, {200, R"({"s":900,"m":"PASSWORD_RESET_OK"})"});
  tap(*newPassword->resetPasswordButton);
  EXPECT_EQ(alertText(), "Saving your new password...");
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Success; }));
  // The account is named by the id from the answer step; the user name is no longer sent.
  EXPECT_EQ(server.requestsTo(kReset).back().form(),
            (Fields{{"pi", "42"}, {"psa", kNewPassword}, {"psb", kNewPassword}}));
  EXPECT_EQ(alertText(), "Your new password is saved!");
  EXPECT_FALSE(recovery->panelPasswordReset->activeSelf());
  EXPECT_FALSE(newPassword->panelPasswordNew->activeSelf());
  EXPECT_EQ(login->userNameField->text(), "");
  EXPECT_EQ(login->passwordField->text(), "");
  EXPECT_EQ(PasswordResetPanel::userID, "") << "the finished recovery can set no password again";
  EXPECT_TRUE(log().contains("Password reset sucessful"));

  // From the success on, the steps end at 1.45 s, 2.05 s and 2.6 s. Both panels must stand still
  // at the first, be gone at the second with the log-in panel not yet fully up, and the log-in
  // panel must be up at the third.
  world().runFor(1.45);
  EXPECT_TRUE(scaledToOne(recovery));
  EXPECT_TRUE(scaledToOne(newPassword));
  world().runFor(0.6);  // hidden at 1.5 s, after their pop-out
  EXPECT_TRUE(hidden(recovery));
  EXPECT_TRUE(hidden(newPassword));
  EXPECT_FALSE(alertUp());
  EXPECT_FALSE(shown(login));
  world().runFor(0.55);  // shown with a delay of 2 s
  EXPECT_TRUE(shown(login));
  EXPECT_FALSE(logMentions(kNewPassword));
}

TEST_F(PasswordResetTest, AQuestionWithoutAnAnswerListOffersNoAnswers) {
  // Five questions meet just three possible answer lists: n1 is null, n2 starts with a null entry,
  // n3 is empty, and the fourth and fifth questions have no list. Only B can be answered.
  findUser(R"({"s":800,"m":"RECOVER_USER_FOUND","tq":1,
    "qs":[{"question":"A","status":"1"},{"question":"B","status":"1"},{"question":"C","status":"1"},
          {"question":"D","status":"1"},{"question":"E","status":"1"}],
    "n1":null,"n2":[null,{"id":"21","answer":"Rex","status":"1"}],"n3":[]})");
  world().runFor(1.1);
  ASSERT_TRUE(shown(method1));
  EXPECT_EQ(method1->method1QuestionDropdown->options(), (Options{"A", "B", "C", "D", "E"}));
  struct Case {
    int question;
    Options answers;
  };
  // Question 0 comes selected, so it is chosen last; that way each row changes the selection and
  // the answers have to be listed again. Row 1 lies between two empty ones to show that Rex
  // appears and then goes.
  const Case cases[] = {{4, {}}, {1, {"Rex"}}, {2, {}}, {3, {}}, {0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    choose(*method1->method1QuestionDropdown, c.question);
    EXPECT_EQ(method1->method1AnswerDropdown->options(), c.answers);
    EXPECT_EQ(method1->method1QuestionContinueButton->interactable, !c.answers.empty());
  }
}

TEST_F(PasswordResetTest, AWrongMethodOneAnswerRemovesTheContentAtOnceAndThePanelAfterTwoAndAHalfSeconds) {
  struct Case {
    const char* reply;
    const char* shown;
  };
  const Case cases[] = {
      {kWrongAnswer, "That answer is not right. Let's try again."},
      // An 800 that names no player cannot lead to a new password: a failed answer with the
      // server's text, not the no-connection one.
      {R"({"s":800,"m":"RECOVER_ANSWER_OK","player_data":{"username":"sol"}})",
       "That's right! Now choose a new password."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The panel goes away after each failed answer, so each row searches for the user again.
    toMethod1();
    answer(*method1->method1QuestionContinueButton, c.reply);
    EXPECT_FALSE(method1->panel1Method->activeSelf());
    world().runFor(0.45);
    // The error waits half a second so that the progress alert can pop out first; it is due
    // between this check at 0.45 s and the next at 0.55 s.
    EXPECT_NE(alert->curretAlertType, EAlertType::Error);
    world().runFor(0.1);
    ASSERT_TRUE(alertUp());
    EXPECT_EQ(alert->curretAlertType, EAlertType::Error);
    EXPECT_EQ(alertText(), c.shown);
    world().runFor(1.85);  // 2.4 s after the reply
    EXPECT_TRUE(scaledToOne(method1));
    EXPECT_TRUE(scaledToOne(alert)) << "the error popped in fully, after the progress alert had popped out";
    world().runFor(0.65);  // hidden at 2.5 s, after its pop-out
    EXPECT_TRUE(hidden(method1));
    EXPECT_FALSE(alertUp());
    EXPECT_FALSE(shown(newPassword));
    // Holds for the second row too: a reply with code 800 but no id must not leave a player
    // behind.
    EXPECT_EQ(PasswordResetPanel::userID, "");
    EXPECT_TRUE(recovery->findUserButton->isInteractable()) << "back on the find-user panel";
  }
}

TEST_F(PasswordResetTest, MethodTwoSendsTheChosenIdsAndAWrongAnswerKeepsTheContentUntilThePanelGoesAfterThreeSeconds) {
  findUser(kMethod2);
  world().runFor(1.1);
  ASSERT_TRUE(shown(method2));
  EXPECT_TRUE(recovery->panelMethod2->activeSelf());
  // Blue and Cat have status 0 and Pizza has x, yet all are offered: method 2 does not filter by
  // status as method 1 does. Null entries are skipped here too.
  EXPECT_EQ(method2->method2AnswerDropdowns[0]->options(), (Options{"Red", "Blue"}));
  EXPECT_EQ(method2->method2AnswerDropdowns[1]->options(), (Options{"Cat", "Dog"}));
  EXPECT_EQ(method2->method2AnswerDropdowns[2]->options(), (Options{"Pizza"}));
  // Choice 1 is Blue with id b and then Dog with id d. The third dropdown keeps its only entry, so
  // the form ends with e.
  choose(*method2->method2AnswerDropdowns[0], 1);
  choose(*method2->method2AnswerDropdowns[1], 1);

  answer(*method2->method2QuestionContinueButton, kWrongAnswer);
  EXPECT_EQ(server.requestsTo(kEnd).back().form(),
            (Fields{{"us", "sol"}, {"tq", "2"}, {"a1", "b"}, {"a2", "d"}, {"a3", "e"}}));
  // Unlike in method 1, the content stays visible until the whole panel goes.
  EXPECT_TRUE(method2->panel2Method->activeSelf());
  world().runFor(0.45);
  EXPECT_NE(alert->curretAlertType, EAlertType::Error);
  world().runFor(0.1);
  ASSERT_TRUE(alertUp());
  EXPECT_EQ(alertText(), "That answer is not right. Let's try again.");
  world().runFor(2.4);  // 2.95 s after the reply
  EXPECT_TRUE(scaledToOne(method2));
  EXPECT_TRUE(method2->panel2Method->activeSelf());
  world().runFor(0.6);  // hidden at 3 s, after its pop-out
  EXPECT_TRUE(hidden(method2));
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(method2->panel2Method->activeSelf()) << "the content stays for the next search";

  // A missing list leaves its dropdown empty, and the button waits for every dropdown.
  findUser(R"({"s":800,"m":"RECOVER_USER_FOUND","tq":2,"a1":[{"id":"a","answer":"Red","status":"1"}],)"
           R"("a2":[{"id":"c","answer":"Cat","status":"1"}]})");
  world().runFor(1.1);
  ASSERT_TRUE(shown(method2));
  EXPECT_TRUE(method2->method2AnswerDropdowns[2]->options().empty());
  EXPECT_FALSE(method2->method2QuestionContinueButton->interactable);

  // The method 2 panel is still open from the search before, and this one fills its dropdowns
  // again.
  findUser(kMethod2);
  world().runFor(1.1);
  answer(*method2->method2QuestionContinueButton, R"({"s":800,"m":"RECOVER_ANSWER_OK","player_data":{"id":"43"}})");
  // The earlier choices b and d are not carried over: the refilled lists begin at their first
  // entries, a and c.
  EXPECT_EQ(server.requestsTo(kEnd).back().form(),
            (Fields{{"us", "sol"}, {"tq", "2"}, {"a1", "a"}, {"a2", "c"}, {"a3", "e"}}));
  EXPECT_EQ(PasswordResetPanel::userID, "43");
  EXPECT_FALSE(method2->panel2Method->activeSelf());
  world().runFor(1.1);
  EXPECT_TRUE(shown(newPassword));
  EXPECT_TRUE(hidden(method2));
}

TEST_F(PasswordResetTest, ARefusedNewPasswordShowsTheReasonHalfASecondLaterAndThePanelStays) {
  toNewPassword();
  type(*newPassword->newPasswordField, kNewPassword);
  // Two different passwords do not disable the button. They are sent, and the refusal comes from
  // the server's code 902.
  type(*newPassword->confirmNewPasswordField, "different");
  server.reply(kReset, {200, R"({"s":902,"m":"ERROR_NO_MATCHING_PASSWORDS"})"});
  tap(*newPassword->resetPasswordButton);
  // The log line marks the moment of the reply, because the alert itself stays at Progress for
  // another half second.
  ASSERT_TRUE(runUntil([&] { return log().contains("Password reset failed: ERROR_NO_MATCHING_PASSWORDS"); }));
  world().runFor(0.45);
  EXPECT_EQ(alert->curretAlertType, EAlertType::Progress);
  world().runFor(0.1);
  EXPECT_EQ(alert->curretAlertType, EAlertType::Error);
  EXPECT_EQ(alertText(), "The two passwords are not the same.");
  world().runFor(2.6);
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(shown(newPassword));
  EXPECT_TRUE(recovery->panelPasswordReset->activeSelf());
  EXPECT_EQ(PasswordResetPanel::userID, "42") << "kept for another try";
  EXPECT_TRUE(newPassword->resetPasswordButton->isInteractable());
  EXPECT_FALSE(shown(login));
  EXPECT_FALSE(logMentions(kNewPassword));
}

TEST_F(PasswordResetTest, AStepWithoutAReplyEndsItsProgressWithNoConnectionAndLeavesThePanelUsable) {
  configure(false, true);
  findUser(kMethod1);
  // findUser() has already waited for the error, so the kind can be checked at once.
  EXPECT_EQ(alert->curretAlertType, EAlertType::Error);
  EXPECT_EQ(alertText(), kNoInternet);
  world().runFor(2.6);
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(recovery->findUserButton->isInteractable());

  configure(true, true);
  toMethod1();
  configure(false, true);
  // Earlier answers may have been counted, so the check below compares with this number and not
  // with zero.
  const size_t answersSent = server.requestsTo(kEnd).size();
  tap(*method1->method1QuestionContinueButton);
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
  EXPECT_EQ(server.requestsTo(kEnd).size(), answersSent);
  EXPECT_EQ(alertText(), kNoInternet);
  world().runFor(2.6);
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(shown(method1));
  EXPECT_TRUE(method1->panel1Method->activeSelf());
  EXPECT_TRUE(method1->method1QuestionContinueButton->isInteractable()) << "the user may try again";

  configure(true, true);
  // The same panel is used again without a new search, which shows that the failed try left the
  // chosen answer in place.
  answer(*method1->method1QuestionContinueButton, kRightAnswer);
  world().runFor(1.1);
  ASSERT_TRUE(shown(newPassword));
  configure(false, true);
  type(*newPassword->newPasswordField, kNewPassword);
  type(*newPassword->confirmNewPasswordField, kNewPassword);
  tap(*newPassword->resetPasswordButton);
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
  EXPECT_EQ(alertText(), kNoInternet);
  world().runFor(2.6);
  EXPECT_FALSE(alertUp());
  EXPECT_TRUE(shown(newPassword));
  EXPECT_TRUE(newPassword->panelPasswordNew->activeSelf());
  EXPECT_TRUE(newPassword->resetPasswordButton->isInteractable());
  // The save was tried only while the server was out of reach, so it must have seen no such
  // request.
  EXPECT_EQ(server.requestsTo(kReset).size(), 0u);
  EXPECT_FALSE(logMentions(kNewPassword));
}

TEST_F(PasswordResetTest, ClosingReturnsToLogInAfterHalfASecondAndForgetsTheRecoveredPlayer) {
  toNewPassword();
  ASSERT_EQ(PasswordResetPanel::userID, "42");
  tap(*closeButton);
  // Checked before any time passes: the id is static and outlives the panel, so closing has to
  // empty it at once or a later save could still name this player.
  EXPECT_EQ(PasswordResetPanel::userID, "");
  EXPECT_FALSE(recovery->panelPasswordReset->activeSelf());
  world().runFor(0.45);
  EXPECT_FALSE(shown(login));
  world().runFor(0.65);
  EXPECT_TRUE(shown(login));
  EXPECT_TRUE(hidden(recovery));
}

}  // namespace
}  // namespace accounts_testing
