/*
 * Checks the registration panel from the catalog of recovery questions to the finished account,
 * and the reader for whole numbers on its own. A catalog reply has to be scripted before the panel
 * is built, since the panel asks for it when it starts and offers only the built-in questions
 * marked there. The tests then fill in the form, pick from the lists and register, and compare the
 * form sent, the alert's text and the panel shown afterwards. Two kinds of checks are kept apart:
 * warnings come when an edit ends, while the button follows each change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/AgeFieldBehaviour.h"
#include "accounts/RegisterPanel.h"
#include "accounts/WholeNumber.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/Toggle.h"
#include "localization/QertoLanguage.h"
#include "localization/QertoLocalize.h"
#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

using Qerto::Framework::Localization::QertoLanguage;
using Qerto::Framework::Localization::QertoLocalize;
using Qerto::Framework::UI::ParseWholeNumber;
using Qerto::Framework::UI::RegisterPanel;

constexpr const char* kRegisterPassword = "s3cret-Pw";
const std::string kCatalog = API + "/catalog/question";
const std::string kRegister = API + "/user/register";

// A catalog reply whose entries carry these statuses (a null status for "null", no entry for
// "none").
std::string catalogWith(const std::vector<std::string>& statuses) {
  std::string list;
  for (size_t i = 0; i < statuses.size(); ++i) {
    if (i) list += ",";
    // Ids count from 1 and texts from 0, so "none" followed by "x" gives a null and then an entry
    // with id 2, the text "server text 1" and status x. The expected lists never contain a server
    // text, which shows that the panel uses its built-in ones.
    if (statuses[i] == "none")
      list += "null";
    else
      list += R"({"id":")" + std::to_string(i + 1) + R"(","question":"server text )" + std::to_string(i) +
              R"(","status":)" + (statuses[i] == "null" ? "null" : "\"" + statuses[i] + "\"") + "}";
  }
  return R"({"s":400,"m":"CATALOG_OK","cat_question":[)" + list + "]}";
}

// The registration panel as its layout wires it: the warnings on the end of an edit, the button
// rule on every change.
class RegisterPanelTest : public AccountsWorld {
 protected:
  // Builds the panel with the catalog the server will answer, lets it start and ask, and opens it
  // once the catalog is in.
  void start(const std::string& catalogReply, bool onIOS = false) {
    // Scripted before build(), because the new panel sends its question as soon as it starts.
    server.reply(kCatalog, {200, catalogReply});
    // The platform has to be set before the panel is built, since the age and gender inputs are
    // removed while it starts up.
    if (onIOS) Device::setPlatform(engine::device::PlatformKind::IPhone);
    build(*canvasRoot);
    // This log line also comes for a catalog that offers nothing, so it marks the end of the
    // request and not a filled list.
    ASSERT_TRUE(runUntil([&] { return log().contains("Security questions updated from server."); }));
    open(*reg);
  }

  // May be called more than once in a test. Each call makes a new panel and points reg, the
  // buttons and ui at it, so a caller should first switch off the panel it built before.
  void build(SceneObject& root) {
    SceneObject* plate = nullptr;
    reg = &panel<RegisterPanel>(root, "RegisterPanel", plate);
    reg->panelRegister = plate;
    RegisterPanel* p = reg;
    auto& word = element(*plate, "PasswordWord", 1000, 650);
    word.addComponent<engine::canvas::Text>();
    auto& localize = word.addComponent<QertoLocalize>();
    localize.key = "PASSWORD";
    // The word is filled in for the current language before the panel is given its element.
    localize.Localize();
    reg->languajePanel = &word;

    reg->userNameField = &field(*plate, "UserName", 20, 560);
    reg->userNameField->onValueChanged.subscribe([p](const std::string& s) { p->ValidateUser(s); });
    reg->passwordField = &field(*plate, "Password", 20, 480);
    // The password has two handlers. Each change checks the button again, and the end of the edit
    // compares the text and may raise a warning; the confirmation and the age are wired the same
    // way.
    reg->passwordField->onValueChanged.subscribe([p](const std::string&) { p->ValidateData(); });
    reg->passwordField->onEndEdit.subscribe([p](const std::string& s) { p->ValidatePassword(s); });
    reg->confirmPasswordField = &field(*plate, "ConfirmPassword", 20, 400);
    reg->confirmPasswordField->onValueChanged.subscribe([p](const std::string&) { p->ValidateData(); });
    reg->confirmPasswordField->onEndEdit.subscribe([p](const std::string& s) { p->ValidatePasswordConfirmation(s); });
    reg->ageField = &field(*plate, "Age", 20, 320);
    reg->ageField->onValueChanged.subscribe([p](const std::string&) { p->ValidateData(); });
    reg->ageField->onEndEdit.subscribe([p](const std::string& s) { p->ValidateAge(s); });
    reg->recoverPasswordAnswerField = &field(*plate, "Answer", 20, 240);
    // There is no handler for the end of the edit, so the answer raises no warning and only counts
    // for the button.
    reg->recoverPasswordAnswerField->onValueChanged.subscribe(
        [p](const std::string& s) { p->ValidatePasswordRecoveryAnswer(s); });

    reg->recoverPasswordQuestionDropdown =
        &element(*plate, "Question", 300, 600, 400, 50).addComponent<engine::canvas::Dropdown>();
    // Both dropdowns pass on the index in the list as shown. For the questions this is not the
    // place in the catalog, and the panel has to turn one into the other before it sends the form.
    reg->recoverPasswordQuestionDropdown->onValueChanged.subscribe([p](int i) { p->SetPasswordRecoveryQuestion(i); });
    reg->genderDropdown = &element(*plate, "Gender", 800, 600, 200, 50).addComponent<engine::canvas::Dropdown>();
    reg->genderDropdown->onValueChanged.subscribe([p](int i) { p->SetGender(i); });
    reg->privacyPolicyToggle = &element(*plate, "Privacy", 20, 160).addComponent<engine::canvas::Toggle>();
    reg->privacyPolicyToggle->onValueChanged.subscribe([p](bool on) { p->AcceptProvacyPolicy(on); });
    reg->registerButton = &button(*plate, "RegisterButton", 20, 80, [p] { p->Register(); });
    closeButton = &button(*plate, "CloseButton", 300, 80, [p] { p->Close(); });
    privacyLink = &button(*plate, "PrivacyLink", 600, 80, [p] { p->ShowPrivacyPolicy(); });

    // Works on the same inputs as the panel: on iOS it takes the age and the gender away and
    // changes the width of the answer input.
    auto& ageBehaviour = plate->addComponent<AgeFieldBehaviour>();
    ageBehaviour.ageField = reg->ageField;
    ageBehaviour.genderDropdown = reg->genderDropdown;
    ageBehaviour.recoverPasswordAnswerField = reg->recoverPasswordAnswerField;
    ui->registerPanel = reg;
  }
  engine::canvas::InputField& field(SceneObject& parent, const std::string& name, float x, float y) {
    return element(parent, name, x, y).addComponent<engine::canvas::InputField>();
  }

  // Typing and leaving the input with Return, as a person ends an edit.
  void fill(engine::canvas::InputField& f, const std::string& text) {
    type(f, text);
    // Return ends the edit, and that is when the warnings are checked; setText() or typing alone
    // would not raise them.
    dispatcher->pressKey(engine::Key::Return);
  }
  // Opens the list and clicks the entry, so the panel hears of the choice through the dropdown. A
  // failed ASSERT ends just this helper and not the test.
  void choose(engine::canvas::Dropdown& dropdown, int index) {
    tap(dropdown);
    ASSERT_TRUE(dropdown.isExpanded());
    auto rect = dropdown.choiceRect(index);
    ASSERT_TRUE(rect.has_value());
    dispatcher->click(rect->center());
    ASSERT_EQ(dropdown.value(), index);
  }
  // Every input filled without a warning; the toggle left as it is.
  void fillForm() {
    // The user name comes before the password and the password before its confirmation, because
    // each is compared with the one before it when its edit ends.
    fill(*reg->userNameField, "ana");
    fill(*reg->passwordField, kRegisterPassword);
    fill(*reg->confirmPasswordField, kRegisterPassword);
    fill(*reg->ageField, "7");
    fill(*reg->recoverPasswordAnswerField, "Luna");
  }
  // What fillForm() sends with the third question, the second gender and the privacy policy chosen.
  static Fields filledForm() {
    // Question and gender are sent counting from 1, so the second gender is 2. The tests compare
    // the whole list, which makes the order of the fields part of the check.
    return {{"us", "ana"},
            {"psa", kRegisterPassword},
            {"psb", kRegisterPassword},
            {"qs", "3"},
            {"aw", "Luna"},
            {"gn", "2"},
            {"ed", "7"},
            {"pp", "True"}};
  }
  // An error is read for 2 s and then pops out, and 2.6 s cover both. Later taps need this wait,
  // since the alert holds the controls while it is up.
  void waitForTheAlertToGo() {
    world().runFor(2.6);
    ASSERT_FALSE(alertUp());
  }

  // Points to the panel built last; build() replaces it.
  RegisterPanel* reg = nullptr;
  engine::canvas::Button* closeButton = nullptr;
  engine::canvas::Button* privacyLink = nullptr;
};

TEST_F(RegisterPanelTest, TheCatalogOffersTheBuiltInQuestionsItMarksAndRegistrationSendsTheirCatalogPlace) {
  // The second entry is not offered, so the second choice is the catalog's third question.
  start(catalogWith({"1", "0", "1", "1"}));
  EXPECT_EQ(reg->recoverPasswordQuestionDropdown->options(),
            (std::vector<std::string>{"What is your mom's name?", "How would you name your pet?",
                                      "What's the name of your school?"}));
  EXPECT_EQ(reg->genderDropdown->options(), (std::vector<std::string>{"Boy", "Girl"}));
  // Left over from an earlier log-in, so that the checks after the registration can show that both
  // inputs were emptied.
  login->userNameField->setText("someone");
  login->passwordField->setText("earlier");

  fillForm();
  // The list shows the catalog's entries 1, 3 and 4, so index 1 is the pet question and the form
  // must say 3.
  choose(*reg->recoverPasswordQuestionDropdown, 1);
  choose(*reg->genderDropdown, 1);
  // Everything but the policy is filled in here, so the toggle alone can be what holds the button
  // back.
  EXPECT_FALSE(reg->registerButton->interactable) << "the privacy policy is not accepted yet";
  tap(*reg->privacyPolicyToggle);
  ASSERT_TRUE(reg->registerButton->interactable);
  EXPECT_EQ(reg->passwordField->displayText(), std::string(std::string(kRegisterPassword).size(), '*'));
  EXPECT_EQ(reg->confirmPasswordField->displayText(), std::string(std::string(kRegisterPassword).size(), '*'));
  EXPECT_FALSE(alertUp()) << "no warning for a complete, consistent form";

  server.reply(kRegister, {200, R"({"s":300,"m":"REGISTER_OK","player_data":{"id":"51","username":"ana"}})"});
  tap(*reg->registerButton);
  EXPECT_TRUE(alertUp());
  EXPECT_EQ(alert->curretAlertType, EAlertType::Progress);
  EXPECT_EQ(alertText(), "Registrando...");
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Success; }));
  auto sent = server.requestsTo(kRegister);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].form(), filledForm());
  EXPECT_EQ(alertText(), "Your account is ready. Welcome!");
  EXPECT_FALSE(reg->panelRegister->activeSelf()) << "the content goes at once";
  EXPECT_EQ(login->userNameField->text(), "");
  EXPECT_EQ(login->passwordField->text(), "");
  EXPECT_EQ(VumApp::playerData()->id, "0") << "a new account is not logged in";

  // Nothing may move within 1.9 s of the success; the change is due at 2 s, and 2.6 s leave time
  // for the pops.
  world().runFor(1.9);
  EXPECT_FALSE(shown(login));
  EXPECT_TRUE(alertUp());
  world().runFor(0.7);  // the log-in panel pops in at 2 s while this panel and the alert pop out
  EXPECT_TRUE(shown(login));
  EXPECT_TRUE(hidden(reg));
  EXPECT_FALSE(alertUp());
  EXPECT_FALSE(login->loginButton->interactable) << "both log-in inputs are empty";
  // The log names the index in the shown list, 1, and not the 3 sent to the server.
  EXPECT_TRUE(log().contains("indexQuestion: 1"));
  EXPECT_FALSE(logMentions(kRegisterPassword));
}

TEST_F(RegisterPanelTest, OnlyEntriesWhoseStatusIsTheWholeNumberOneAreOfferedInThePanelsLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> statuses;
    std::vector<std::string> questions;
    std::vector<std::string> genders;
  };
  // Each expected list follows from the places marked 1. In the ES row just " 1 " counts, at place
  // 3. In the FR row "+1" reads as 1 but "1.0" is no whole number, so places 1 and 4 remain.
  const Case cases[] = {
      {"EN",
       {"1", "1", "1", "1"},
       {"What is your mom's name?", "What is your dad's name?", "How would you name your pet?",
        "What's the name of your school?"},
       {"Boy", "Girl"}},
      // A null entry, a status that is no whole number or another number, one written with blanks,
      // and a fifth entry without a built-in text.
      {"ES", {"none", "x", " 1 ", "2", "1"}, {"¿Que nombre le pondrías a tu mascota?"}, {"Niño", "Niña"}},
      {"FR",
       {"1", "null", "1.0", "+1"},
       {"Comment s'appelle ta maman?", "Quel est le nom de ton école?"},
       {"Garçon", "Fille"}},
      {"PT_BR", {"0", "1"}, {"Qual é o nome da sua pai?"}, {"Garoto", "Menina"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Switched before the panel is built, so that its lists are first made in this language.
    ASSERT_TRUE(QertoLanguage::SwitchLanguage(c.language));
    server.reply(kCatalog, {200, catalogWith(c.statuses)});
    // Without this the line logged by the round before would end the wait at once, and the lists
    // would be checked before the catalog came.
    log().clear();
    build(*canvasRoot);
    ASSERT_TRUE(runUntil([&] { return log().contains("Security questions updated from server."); }));
    EXPECT_EQ(reg->recoverPasswordQuestionDropdown->options(), c.questions);
    EXPECT_EQ(reg->genderDropdown->options(), c.genders);
    // Switches this round's panel off before the next one is built on the same canvas.
    reg->object().setActive(false);
  }
  // Four rows build four panels, so four requests also mean that a language switch makes no panel
  // ask again.
  EXPECT_EQ(server.requestsTo(kCatalog).size(), 4u) << "each panel asks once";
}

TEST_F(RegisterPanelTest, EveryBuiltInQuestionIsOfferedInEachLanguage) {
  // English is not listed because the first row of the test above already covers all four of its
  // questions.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ES",
       {"¿Cual es el nombre de tu mamá?", "¿Cual es el nombre de tu papá?", "¿Que nombre le pondrías a tu mascota?",
        "¿Cual es el nombre de tu escuela?"}},
      {"FR",
       {"Comment s'appelle ta maman?", "Comment s'appelle ton papa?", "Comment appellerais-tu ton animal de compagnie?",
        "Quel est le nom de ton école?"}},
      {"PT_BR",
       {"Qual é o nome da sua mãe?", "Qual é o nome da sua pai?", "Que nome você daria ao seu animal de estimação?",
        "Qual é o nome da sua escola?"}},
  };
  for (const auto& [language, questions] : cases) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(QertoLanguage::SwitchLanguage(language));
    // All four entries are marked, so nothing is filtered out and the order must be that of the
    // built-in texts.
    server.reply(kCatalog, {200, catalogWith({"1", "1", "1", "1"})});
    log().clear();
    build(*canvasRoot);
    ASSERT_TRUE(runUntil([&] { return log().contains("Security questions updated from server."); }));
    EXPECT_EQ(reg->recoverPasswordQuestionDropdown->options(), questions);
    reg->object().setActive(false);
  }
}

// The panel up at each switch: the lists come in the new language with the choices kept, and the
// registration still sends the catalog place and the gender picked.
TEST_F(RegisterPanelTest, TheListsFollowALanguageSwitchKeepingTheChoices) {
  start(catalogWith({"1", "0", "1", "1"}));
  // Chosen once, before the first switch, and never again in this test; what is selected later has
  // to have survived the switches.
  choose(*reg->recoverPasswordQuestionDropdown, 1);
  choose(*reg->genderDropdown, 1);
  // Each row holds three questions and then two gender words, and the loop splits it after the
  // third. English comes last, so the test also covers the way back to the first language.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ES",
       {"¿Cual es el nombre de tu mamá?", "¿Que nombre le pondrías a tu mascota?", "¿Cual es el nombre de tu escuela?",
        "Niño", "Niña"}},
      {"FR",
       {"Comment s'appelle ta maman?", "Comment appellerais-tu ton animal de compagnie?",
        "Quel est le nom de ton école?", "Garçon", "Fille"}},
      {"PT_BR",
       {"Qual é o nome da sua mãe?", "Que nome você daria ao seu animal de estimação?", "Qual é o nome da sua escola?",
        "Garoto", "Menina"}},
      {"EN",
       {"What is your mom's name?", "How would you name your pet?", "What's the name of your school?", "Boy", "Girl"}},
  };
  for (const auto& [language, words] : cases) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(QertoLanguage::SwitchLanguage(language));
    EXPECT_EQ(reg->recoverPasswordQuestionDropdown->options(),
              std::vector<std::string>(words.begin(), words.begin() + 3));
    EXPECT_EQ(reg->genderDropdown->options(), std::vector<std::string>(words.begin() + 3, words.end()));
    EXPECT_EQ(reg->recoverPasswordQuestionDropdown->value(), 1);
    EXPECT_EQ(reg->genderDropdown->value(), 1);
  }
  ASSERT_TRUE(QertoLanguage::SwitchLanguage("ES"));
  // Leaves both dropdowns alone, so the 3 and the 2 in the form can only come from the choices
  // made in English.
  fillForm();
  tap(*reg->privacyPolicyToggle);
  // A refusal is enough, since just the request is looked at.
  server.reply(kRegister, {200, R"({"s":301,"m":"ERROR_301"})"});
  tap(*reg->registerButton);
  ASSERT_TRUE(runUntil([&] { return !server.requestsTo(kRegister).empty(); }));
  EXPECT_EQ(server.requestsTo(kRegister)[0].form(), filledForm());
}

TEST_F(RegisterPanelTest, WarningsShowAtTheEndOfAnEditAndGoAfterTheReadingDelayWithoutTouchingTheButtonRule) {
  start(catalogWith({"1", "1", "1", "1"}));
  fillForm();
  tap(*reg->privacyPolicyToggle);
  ASSERT_TRUE(reg->registerButton->interactable);

  struct Case {
    engine::canvas::InputField* input;
    const char* typed;
    const char* warning;  // null: none
  };
  // The rows build on one another. The age 12 ends the age rows without a warning; then the
  // password becomes the user name, the confirmation first differs from it and then matches. 007
  // is refused like 100 although it reads as 7, so the upper limit does not go by the value alone.
  // 99999999999 does not fit an int and counts as no number.
  const Case cases[] = {
      {reg->ageField.get(), "3", "The age must be 4 or more."},
      {reg->ageField.get(), "abc", "Please type your age with numbers."},
      {reg->ageField.get(), "100", "Please type an age up to 99."},
      {reg->ageField.get(), "007", "Please type an age up to 99."},
      {reg->ageField.get(), "-1", "The age must be 4 or more."},
      {reg->ageField.get(), "99999999999", "Please type your age with numbers."},
      {reg->ageField.get(), "12", nullptr},
      {reg->passwordField.get(), "ana", "Your password can't be the same as your user name."},
      {reg->confirmPasswordField.get(), "other", "The two passwords are not the same."},
      {reg->confirmPasswordField.get(), "ana", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptied first so that the typed text replaces the old one and is not added to it.
    c.input->setText("");
    fill(*c.input, c.typed);
    if (!c.warning) {
      EXPECT_FALSE(alertUp());
    } else {
      ASSERT_TRUE(alertUp());
      EXPECT_EQ(alert->curretAlertType, EAlertType::Error);
      EXPECT_EQ(alertText(), c.warning);
      world().runFor(1.9);
      EXPECT_TRUE(alertUp());
      waitForTheAlertToGo();
    }
    // The form counts as complete once all inputs hold something. A wrong age or two different
    // passwords warn the user but leave the decision to the server.
    EXPECT_TRUE(reg->registerButton->interactable) << "a warning does not disable the button";
  }
  EXPECT_EQ(server.requestsTo(kRegister).size(), 0u);
}

TEST_F(RegisterPanelTest, TheButtonNeedsEveryInputBothChoicesAndThePolicy) {
  start(catalogWith({"1", "1"}));
  EXPECT_FALSE(reg->registerButton->interactable);
  fillForm();
  EXPECT_FALSE(reg->registerButton->interactable) << "privacy toggle off";
  tap(*reg->privacyPolicyToggle);
  EXPECT_TRUE(reg->registerButton->interactable);
  // Emptied without ending an edit: the button has to react to the change itself.
  reg->recoverPasswordAnswerField->setText("");
  EXPECT_FALSE(reg->registerButton->interactable);
  fill(*reg->recoverPasswordAnswerField, "Luna");
  tap(*reg->privacyPolicyToggle);
  EXPECT_FALSE(reg->registerButton->interactable) << "privacy toggle off again";
  // The button is disabled, so this tap must send nothing; half a second gives a request time to
  // show up.
  tap(*reg->registerButton);
  world().runFor(0.5);
  EXPECT_EQ(server.requestsTo(kRegister).size(), 0u);
}

TEST_F(RegisterPanelTest, WithoutAnOfferedQuestionTheButtonStaysDisabled) {
  // Three ways to have no question: none marked, no list in the reply, and a failure code with a
  // null list.
  for (const std::string& catalog : {catalogWith({"0", "0"}), std::string(R"({"s":400,"m":"CATALOG_OK"})"),
                                     std::string(R"({"s":401,"m":"ERROR_INCOMPLETE_URL","cat_question":null})")}) {
    SCOPED_TRACE(catalog);
    // start() waits for the catalog's log line, and one from the round before would end that wait
    // too early.
    log().clear();
    start(catalog);
    EXPECT_TRUE(reg->recoverPasswordQuestionDropdown->options().empty());
    // With all else filled in and the policy accepted, only the missing question can keep the
    // button disabled.
    fillForm();
    tap(*reg->privacyPolicyToggle);
    EXPECT_FALSE(reg->registerButton->interactable);
    reg->object().setActive(false);
  }
}

TEST_F(RegisterPanelTest, AFailureCodeOrNoReplyShowsAnErrorAndThePanelStaysAsTyped) {
  start(catalogWith({"1", "1", "1", "1"}));
  fillForm();
  tap(*reg->privacyPolicyToggle);
  struct Case {
    bool reachable;
    const char* reply;
    const char* shown;
  };
  // A text without a translation is shown between exclamation marks. A page that is not the
  // expected reply gets the same words as no connection, although the server answered with 200.
  const Case cases[] = {
      {true, R"({"s":301,"m":"ERROR_USER_ALREADY_EXISTS"})", "That user name is taken. Please choose another one."},
      {true, R"({"s":304,"m":"NO_SUCH_KEY"})", "!NO_SUCH_KEY!"},
      {true, "<html>error page</html>", "No internet connection. Please try again later."},
      {false, "", "No internet connection. Please try again later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The last row cuts the connection, so its scripted reply is never fetched.
    configure(c.reachable, true);
    server.reply(kRegister, {200, c.reply});
    tap(*reg->registerButton);
    ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
    EXPECT_EQ(alertText(), c.shown);
    waitForTheAlertToGo();
    EXPECT_TRUE(shown(reg));
    EXPECT_TRUE(reg->panelRegister->activeSelf());
    // The form is typed just once before the loop, so each later row also relies on the failed one
    // having left it complete.
    EXPECT_EQ(reg->userNameField->text(), "ana");
    EXPECT_EQ(reg->passwordField->text(), kRegisterPassword);
    EXPECT_TRUE(reg->registerButton->isInteractable()) << "the alert gave the controls back";
    EXPECT_FALSE(shown(login));
    // Cleared so that the next round waits for its own error and not for the one just seen.
    alert->curretAlertType = EAlertType::None;
  }
  // The first question and the first gender word, as they come selected.
  auto sent = server.requestsTo(kRegister);
  ASSERT_FALSE(sent.empty());
  auto form = sent[0].form();
  // Guards the positions read below: in the order of filledForm(), qs is at 3 and gn at 5. Index 0
  // in each list is sent as 1.
  ASSERT_EQ(form.size(), 8u);
  EXPECT_EQ(form[3], (std::pair<std::string, std::string>{"qs", "1"}));
  EXPECT_EQ(form[5], (std::pair<std::string, std::string>{"gn", "1"}));
  EXPECT_FALSE(logMentions(kRegisterPassword));
}

TEST_F(RegisterPanelTest, OnIOSTheAgeAndGenderInputsAreRemovedAndTheAgeSentIsZero) {
  start(catalogWith({"1", "1"}), true);
  EXPECT_FALSE(reg->ageField->object().activeSelf());
  EXPECT_FALSE(reg->genderDropdown->object().activeSelf());
  // The 0 keeps the hidden input from being empty, which would otherwise hold the button back for
  // good.
  EXPECT_EQ(reg->ageField->text(), "0");
  auto* answerRect = reg->recoverPasswordAnswerField->object().getComponent<engine::canvas::RectTransform>();
  EXPECT_EQ(answerRect->offsetMax().x, -20);
  EXPECT_EQ(answerRect->offsetMax().y, 300) << "the vertical edge is kept";

  // fillForm() is not used because it would type into the age input, which is switched off here.
  fill(*reg->userNameField, "ana");
  fill(*reg->passwordField, kRegisterPassword);
  fill(*reg->confirmPasswordField, kRegisterPassword);
  fill(*reg->recoverPasswordAnswerField, "Luna");
  tap(*reg->privacyPolicyToggle);
  ASSERT_TRUE(reg->registerButton->interactable);
  EXPECT_FALSE(alertUp()) << "the hidden age raises no warning";
  server.reply(kRegister, {200, R"({"s":300,"m":"REGISTER_OK"})"});
  tap(*reg->registerButton);
  ASSERT_TRUE(runUntil([&] { return server.requestsTo(kRegister).size() == 1; }));
  auto form = server.requestsTo(kRegister)[0].form();
  ASSERT_EQ(form.size(), 8u);
  // Position 6 is the age. It is still sent, and its 0 causes no warning although a typed age must
  // be 4 or more.
  EXPECT_EQ(form[6], (std::pair<std::string, std::string>{"ed", "0"}));
}

TEST_F(RegisterPanelTest, ThePrivacyLinkOpensTheTermsPageAndClosingReturnsToTheLogInPanel) {
  start(catalogWith({"1"}));
  buildTerms(*canvasRoot);
  // The container and the terms page start switched off and the privacy page on, the opposite of
  // what the link must bring about, so each of the three checks below sees a real change.
  auto& pt = world().create("TermsAndPrivacyContent", canvasRoot);
  auto& termsPage = world().create("TermsPage", &pt);
  auto& privacyPage = world().create("PrivacyPage", &pt);
  pt.setActive(false);
  termsPage.setActive(false);
  reg->panelpt = &pt;
  reg->scrollPanelTerms = &termsPage;
  reg->scrollPanelPrivacy = &privacyPage;
  frame();

  tap(*privacyLink);
  // The registration content goes with the tap, while the terms panel comes half a second later.
  EXPECT_FALSE(reg->panelRegister->activeSelf());
  EXPECT_TRUE(pt.activeSelf());
  EXPECT_TRUE(termsPage.activeSelf());
  EXPECT_FALSE(privacyPage.activeSelf());
  world().runFor(0.45);
  EXPECT_FALSE(shown(terms));
  world().runFor(0.7);
  EXPECT_TRUE(shown(terms));
  EXPECT_TRUE(hidden(reg));

  terms->Close();
  world().runFor(1.1);
  ASSERT_TRUE(shown(reg)) << "the terms panel returns here";
  // The link had switched the content off, so coming back has to switch it on again and not just
  // show the panel.
  EXPECT_TRUE(reg->panelRegister->activeSelf());
  tap(*closeButton);
  world().runFor(1.2);
  EXPECT_TRUE(shown(login));
  EXPECT_TRUE(hidden(reg));
  // Closing switches the content off as well as hiding the panel.
  EXPECT_FALSE(reg->panelRegister->activeSelf());
}

TEST(WholeNumberTest, ReadsWhatAPersonOrTheServerWritesAsAWholeNumber) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // The smallest int is written as a subtraction because 2147483648 does not fit an int as a
  // literal. One step past the largest value gives no number instead of wrapping round. Blanks are
  // allowed around the digits but not between them, and just one sign may stand in front.
  const Case cases[] = {{"12", 12},
                        {" 7 ", 7},
                        {"+1", 1},
                        {"-4", -4},
                        {"007", 7},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"2147483648", std::nullopt},
                        {"", std::nullopt},
                        {" ", std::nullopt},
                        {"-", std::nullopt},
                        {"1.0", std::nullopt},
                        {"1 2", std::nullopt},
                        {"abc", std::nullopt},
                        {"+-1", std::nullopt}};
  // EXPECT_EQ lets the loop go on after a mismatch, and the quotes in the message make blanks in
  // the text visible.
  for (const auto& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace accounts_testing
