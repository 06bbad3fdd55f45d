/*
 * Builds the world the account tests share and the helpers that drive it like a person. The
 * constructor sets up storage, configuration and the manager, then builds the panels, whose
 * buttons call the panel methods and which are registered in VumAppUI. Tests script replies on the
 * two servers, open a panel, tap and type through the event dispatcher, and run frames with
 * runUntil. The outcome is read from the panels, the log, the stored session and the servers'
 * recorded requests.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/ActiveSessionPanel.h"
#include "accounts/LoginPanel.h"
#include "accounts/PasswordResetPanel.h"
#include "accounts/RegisterPanel.h"
#include "accounts/TermsAndPrivacyPanel.h"
#include "accounts/UserDeletePanel.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/Text.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"
#include "platform/VumAppPluginBridge.h"
#include "recommendations/TrophiesPanel.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/server/TestServer.h"
#include "ui/AlertDeletePanel.h"
#include "ui/AlertPanel.h"
#include "ui/VumAppUI.h"

namespace accounts_testing {

using engine::SceneObject;
using engine::device::Device;
using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::UI::AlertDeletePanel;
using Qerto::Framework::UI::AlertPanel;
using Qerto::Framework::UI::EAlertType;
using Qerto::Framework::UI::LoginPanel;
using Qerto::Framework::UI::PanelBase;
using Qerto::Framework::UI::PasswordResetPanel;
using Qerto::Framework::UI::RegisterPanel;
using Qerto::Framework::UI::TermsAndPrivacyPanel;
using Qerto::Framework::UI::TrophiesPanel;
using Qerto::Framework::UI::UserDeletePanel;
using Qerto::Framework::UI::VumAppUI;
using testing_support::ScriptedReply;
using testing_support::TEST_APP_TOKEN;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Prefix of the API paths. It is a std::string so that API + "/user/session" joins with a plain
// literal.
inline const std::string API = "/wsmobile/v1";

// The start scene's platform objects as the account panels meet them: a manager that hosts the
// requests but runs no start-up of its own, and a 1280 x 720 canvas with the UI root, its event
// dispatcher, the account panels wired to their controls as the layout wires them, the trophies
// panel and the alert. The API and the public site are loopback servers; either can be made
// unreachable. The terms panel, which asks for its texts as soon as it starts, is added by the
// tests that look at it.
class AccountsWorld : public testing_support::WorldTest {
 protected:
  // The order matters: storage is pointed at the temporary folder and a configuration is made
  // current before the manager and the panels are created, so they do not start on other files or
  // addresses.
  AccountsWorld() {
    engine::storage::DataFolder::setPath(data.path());
    engine::storage::Resources::useDefaultRoot();
    VumAppPluginBridge::setSessionFile(data / "shared" / "active-session");
    Device::setSystemLanguage(engine::device::SystemLanguage::English);
    Device::setOpenMode(engine::device::OpenMode::Record);
    // The layouts below are written for this size; the terms scrollbar, for example, ends at x
    // 1200 + 80 = 1280.
    engine::Camera::setScreenSize({1280, 720});
    // The connectivity check asks for this path, and tests count its requests to see how often the
    // check ran.
    site.reply("/", {200, "<html>portal</html>", "text/html"});
    configure(true, true);

    app = &testing_support::addPlatformManager(world());

    auto& root = world().create("Canvas");
    canvasRoot = &root;
    root.addComponent<engine::canvas::Canvas>();
    dispatcher = &root.addComponent<engine::canvas::EventDispatcher>();
    // Has to exist before the builders run, because they register their panels in it.
    ui = &root.addComponent<VumAppUI>();
    buildLogin(root);
    buildActiveSession(root);
    buildDelete(root);
    buildTrophies(root);
    buildAlert(root);
    frame();  // the panels hide themselves on their first frame
  }

  // The API server and the public site probed by the connectivity check, each reachable or not.
  void configure(bool apiReachable, bool siteReachable) {
    // The whole configuration is replaced, so both arguments matter at each call: configure(true,
    // false) also brings back an API that was down. Only the addresses change. The servers keep
    // running, with their scripted replies and recorded requests, while the app is pointed at
    // loopback port 1 instead.
    PlatformConfig::setCurrent(testing_support::testPlatformConfig(
        apiReachable ? server.origin() : "http://127.0.0.1:1", siteReachable ? site.origin() : "http://127.0.0.1:1"));
  }

  // layout ---------------------------------------------------------------------------------------

  // An element at x, y (lower-left, canvas units) of the given size inside its parent.
  SceneObject& element(SceneObject& parent, const std::string& name, float x, float y, float w = 200, float h = 60) {
    auto& o = world().create(name, &parent);
    // With both anchors at the parent's lower-left corner the offsets are plain coordinates: x
    // 100, y 500 in the default size covers {100, 500} to {300, 560}.
    o.addComponent<engine::canvas::RectTransform>().place({0, 0}, {0, 0}, {x, y}, {x + w, y + h});
    o.addComponent<engine::canvas::Image>();
    return o;
  }
  // A panel filling the canvas with its own interaction group and a content plate.
  template <class P>
  P& panel(SceneObject& root, const std::string& name, SceneObject*& plate) {
    auto& o = world().create(name, &root);
    // Anchors at opposite corners with zero offsets stretch the panel over its parent.
    o.addComponent<engine::canvas::RectTransform>().place({0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Added before P, so that P finds the group on its object whenever it looks for it.
    o.addComponent<engine::canvas::InteractionGroup>();
    auto& p = o.addComponent<P>();
    // The plate is handed back through the reference because each panel class keeps it in a member
    // of a different name, which the caller has to set.
    plate = &world().create("Panel" + name, &o);
    plate->addComponent<engine::canvas::RectTransform>().place({0, 0}, {1, 1}, {0, 0}, {0, 0});
    return p;
  }
  // An empty action leaves the button without a subscriber. An action usually holds a raw panel
  // pointer, so the panel has to live as long as the button can be pressed.
  engine::canvas::Button& button(SceneObject& parent, const std::string& name, float x, float y,
                                 std::function<void()> action) {
    auto& b = element(parent, name, x, y).addComponent<engine::canvas::Button>();
    if (action) b.onClick.subscribe(std::move(action));
    return b;
  }
  // P needs a ValidateUserPassword that takes a string. The name field and the password field both
  // call it on a change, so the owner can check the pair whichever was edited last.
  template <class P>
  engine::canvas::InputField& input(SceneObject& parent, const std::string& name, float x, float y, P* owner,
                                    bool password) {
    auto& field = element(parent, name, x, y).addComponent<engine::canvas::InputField>();
    if (password) field.contentType = engine::canvas::InputContentType::Password;
    field.onValueChanged.subscribe([owner](std::string s) { owner->ValidateUserPassword(s); });
    return field;
  }

  // The panel is given only its login and close buttons. The other three are kept in the fixture,
  // where tests reach them to tap. Controls in a column are 100 apart and 60 high, so a tap on one
  // centre cannot land on the next.
  void buildLogin(SceneObject& root) {
    SceneObject* plate = nullptr;
    login = &panel<LoginPanel>(root, "LoginPanel", plate);
    login->panelLogin = plate;
    login->userNameField = &input(*plate, "UserName", 100, 500, login, false);
    login->passwordField = &input(*plate, "Password", 100, 400, login, true);
    // A local copy, because a lambda can capture p by value but would reach login only through
    // this.
    LoginPanel* p = login;
    login->loginButton = &button(*plate, "LoginButton", 100, 300, [p] { p->Login(); });
    login->closeButton = &button(*plate, "CloseButton", 100, 200, [p] { p->Close(); });
    recoverButton = &button(*plate, "RecoverPasswordButton", 600, 500, [p] { p->RecoverPassword(); });
    registerButton = &button(*plate, "RegisterButton", 600, 400, [p] { p->Register(); });
    deleteUserButton = &button(*plate, "DeleteUserButton", 600, 300, [p] { p->DeleteUser(); });
    login->versionLabel = &element(*plate, "Version", 1000, 20).addComponent<engine::canvas::Text>();
    ui->loginPanel = login;
  }

  // The panel gets the plate, the name label and panelL; the two answer buttons are known only to
  // the fixture.
  void buildActiveSession(SceneObject& root) {
    SceneObject* plate = nullptr;
    active = &panel<ActiveSessionPanel>(root, "ActiveSessionPanel", plate);
    active->PanelActiveSession = plate;
    active->userNameLabel = &element(*plate, "UserName", 100, 500).addComponent<engine::canvas::Text>();
    ActiveSessionPanel* p = active;
    confirmButton = &button(*plate, "ConfirmButton", 100, 300, [p] { p->ConfirmUser(); });
    denyButton = &button(*plate, "DenyButton", 600, 300, [p] { p->DenyUser(); });
    // Starts inactive, so that finding it active later shows the panel switched it on. It hangs
    // below the canvas root, not below the panel, and so does not go away with it.
    panelL = &world().create("PanelL", &root);
    panelL->setActive(false);
    active->panelL = panelL;
    ui->activeSessionPanel = active;
  }

  // Deleting takes two taps: the panel's delete button calls showAlert, and the accept button on
  // the confirmation calls Delete on the panel. Cancel goes to the confirmation itself.
  void buildDelete(SceneObject& root) {
    SceneObject* plate = nullptr;
    deletion = &panel<UserDeletePanel>(root, "UserDeletePanel", plate);
    deletion->panelDeleteUser = plate;
    deletion->userNameField = &input(*plate, "UserName", 100, 500, deletion, false);
    deletion->passwordField = &input(*plate, "Password", 100, 400, deletion, true);
    UserDeletePanel* p = deletion;
    deletion->deleteButton = &button(*plate, "DeleteButton", 100, 300, [p] { p->showAlert(); });
    deletion->closeButton = &button(*plate, "CloseButton", 100, 200, [p] { p->Close(); });
    // The confirmation lies over the panel, with its own group so the alert can block it too.
    SceneObject* dialog = nullptr;
    confirmation = &panel<AlertDeletePanel>(root, "AlertDeletePanel", dialog);
    confirmation->alertPanel = dialog;
    AlertDeletePanel* c = confirmation;
    // The dialog's buttons have their centres at {700, 630} and {1000, 630}, clear of the panel's
    // own controls, which end at x 300 and y 560.
    acceptButton = &button(*dialog, "AcceptButton", 600, 600, [p] { p->Delete(); });
    cancelButton = &button(*dialog, "CancelButton", 900, 600, [c] { c->Cancel(); });
    deletion->alertPanel = confirmation;
    ui->deleteUserPanel = deletion;
  }

  // A test calls this after the constructor, usually with *canvasRoot, since it needs the finished
  // UI root.
  void buildTerms(SceneObject& root) {
    SceneObject* plate = nullptr;
    terms = &panel<TermsAndPrivacyPanel>(root, "TermsAndPrivacyPanel", plate);
    terms->panelTP = plate;
    // The pages span y 100 to 600, which leaves the links (20 to 80) and the tabs (640 to 700)
    // uncovered.
    auto& termsPage = element(*plate, "TermsPage", 0, 100, 1280, 500);
    terms->termsText = &element(termsPage, "Text", 0, 0, 1200, 500).addComponent<engine::canvas::Text>();
    terms->termsVerticalScrollbar =
        &element(termsPage, "Scrollbar", 1200, 0, 80, 500).addComponent<engine::canvas::Scrollbar>();
    auto& privacyPage = element(*plate, "PrivacyPage", 0, 100, 1280, 500);
    // Both pages take the same place, so only one may be active at the start.
    privacyPage.setActive(false);
    terms->privacyText = &element(privacyPage, "Text", 0, 0, 1200, 500).addComponent<engine::canvas::Text>();
    terms->privacyVerticalScrollbar =
        &element(privacyPage, "Scrollbar", 1200, 0, 80, 500).addComponent<engine::canvas::Scrollbar>();
    TermsAndPrivacyPanel* p = terms;
    termsTab = &button(*plate, "TermsTab", 100, 640, [p] { p->ShowPanelTerms(); });
    privacyTab = &button(*plate, "PrivacyTab", 400, 640, [p] { p->ShowPanelNotice(); });
    termsLink = &button(*plate, "TermsLink", 100, 20, [p] { p->ShowTermsConditions(); });
    privacyLink = &button(*plate, "PrivacyLink", 400, 20, [p] { p->ShowNoticePrivacy(); });
    termsClose = &button(*plate, "CloseButton", 900, 20, [p] { p->Close(); });
    // The two addresses differ, so a test can tell which link was opened.
    terms->termsConditions = "https://site.example/terms";
    terms->noticePrivacy = "https://site.example/privacy";
    ui->privacyPolicyPanel = terms;
  }

  void buildTrophies(SceneObject& root) {
    SceneObject* plate = nullptr;
    trophies = &panel<TrophiesPanel>(root, "TrophiesPanel", plate);
    trophies->panelTrophies = plate;
    trophies->trophiesAmount = &element(*plate, "Amount", 500, 400).addComponent<engine::canvas::Text>();
    TrophiesPanel* t = trophies;
    trophiesClose = &button(*plate, "CloseButton", 500, 200, [t] { t->Close(); });
    ui->trophiesPanel = trophies;
  }

  // Builds a group with a message label for each alert kind. Index i must mean the same kind in
  // groups, labels and audioClips, because alertText uses the kind's number as the index.
  void buildAlert(SceneObject& root) {
    SceneObject* plate = nullptr;
    alert = &panel<AlertPanel>(root, "AlertPanel", plate);
    alert->panelAlert = plate;
    for (int i = 0; i < AlertPanel::kKinds; ++i) {
      auto& group = world().create("Kind" + std::to_string(i), plate);
      alert->groups.emplace_back(&group);
      alert->labels.emplace_back(&world().create("Message", &group).addComponent<engine::canvas::Text>());
      // A null clip keeps this list as long as the other two.
      alert->audioClips.push_back(nullptr);
    }
    ui->alertPanel = alert;
  }

  // A panel of another feature, without content: the account panels only move to it.
  template <class P>
  P& bare(const std::string& name) {
    // The plate is dropped here and the panel is not registered in ui, so a test that needs the
    // panel found there has to set that member itself.
    SceneObject* plate = nullptr;
    return panel<P>(*canvasRoot, name, plate);
  }

  // a person at the screen ---------------------------------------------------------------------

  engine::Vec2 centreOf(const engine::Component& c) {
    // An element without a screen rectangle fails the test here, and the origin is returned so
    // that no empty optional is dereferenced. The component's object must have a RectTransform;
    // this is not checked.
    auto rect = c.object().getComponent<engine::canvas::RectTransform>()->screenRect();
    EXPECT_TRUE(rect.has_value());
    return rect ? rect->center() : engine::Vec2{};
  }
  // The click goes to a screen position, not to the control, so whatever blocks input there also
  // blocks the tap. The tests of repeated presses depend on this.
  void tap(const engine::Component& control) { dispatcher->click(centreOf(control)); }
  void type(engine::canvas::InputField& field, const std::string& text) {
    // The tap has to come first: enterText names no field, so the text goes to the one that was
    // selected.
    tap(field);
    dispatcher->enterText(text);
  }

  // running ------------------------------------------------------------------------------------

  // Frames paced to the wall clock, so the requests' 5 s frame-time watchdog means real seconds.
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 10) {
    // Callers wrap the result in ASSERT_TRUE, so that a test stops before it reads results that
    // did not come. The default of 10 s leaves room for a request that ends only at the 5 s
    // watchdog.
    return testing_support::runPaced(world(), condition, realSeconds);
  }
  // Being active is not enough, because a panel grows while it pops in; its x scale must have
  // passed 0.99. During the pop-in neither shown nor hidden is true, and for a null pointer both
  // are false.
  bool shown(const engine::Component* panel) const {
    return panel && panel->object().activeSelf() && panel->object().transform().localScale().x > 0.99f;
  }
  bool hidden(const engine::Component* panel) const { return panel && !panel->object().activeSelf(); }
  // Shows the panel and lets its pop-in end.
  void open(PanelBase& p) {
    p.Show(0);
    world().runFor(0.6);
  }
  // Gives the message of the alert's current kind whether or not the alert is up; alertUp answers
  // that.
  std::string alertText() const {
    const int kind = static_cast<int>(alert->curretAlertType);
    return alert->labels[kind]->text;
  }
  bool alertUp() const { return alert->object().activeSelf(); }
  // Every console line, to look for secrets.
  bool logMentions(const std::string& secret) {
    // The match is case-sensitive and takes any part of a line, at all log levels. Lines dropped
    // by log().clear() are no longer found.
    for (const auto& line : log().lines())
      if (line.text.find(secret) != std::string::npos) return true;
    return false;
  }
  // A missing session and an empty one both read as "", so this cannot tell them apart.
  std::string storedSession() const { return VumAppPluginBridge::GetLoggedUserInfo().value_or(""); }

  // The pointers here refer to objects in the world and do not own them. They stay null until the
  // matching builder has run.
  SceneObject* canvasRoot = nullptr;
  testing_support::TempFolder data;
  // Separate servers let the API and the site fail independently and keep their requests apart
  // when counted.
  testing_support::TestServer server;
  testing_support::TestServer site;
  VumApp* app = nullptr;
  VumAppUI* ui = nullptr;
  engine::canvas::EventDispatcher* dispatcher = nullptr;
  LoginPanel* login = nullptr;
  engine::canvas::Button* recoverButton = nullptr;
  engine::canvas::Button* registerButton = nullptr;
  engine::canvas::Button* deleteUserButton = nullptr;
  ActiveSessionPanel* active = nullptr;
  engine::canvas::Button* confirmButton = nullptr;
  engine::canvas::Button* denyButton = nullptr;
  SceneObject* panelL = nullptr;
  UserDeletePanel* deletion = nullptr;
  AlertDeletePanel* confirmation = nullptr;
  engine::canvas::Button* acceptButton = nullptr;
  engine::canvas::Button* cancelButton = nullptr;
  // Null until a test calls buildTerms, as are the five buttons that follow.
  TermsAndPrivacyPanel* terms = nullptr;
  engine::canvas::Button* termsTab = nullptr;
  engine::canvas::Button* privacyTab = nullptr;
  engine::canvas::Button* termsLink = nullptr;
  engine::canvas::Button* privacyLink = nullptr;
  engine::canvas::Button* termsClose = nullptr;
  TrophiesPanel* trophies = nullptr;
  engine::canvas::Button* trophiesClose = nullptr;
  AlertPanel* alert = nullptr;
};

}  // namespace accounts_testing
