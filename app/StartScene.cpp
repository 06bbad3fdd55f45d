#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "accounts/ActiveSessionPanel.h"
#include "accounts/LoginPanel.h"
#include "accounts/TermsAndPrivacyPanel.h"
#include "accounts/UserDeletePanel.h"
#include "app/AssetLibrary.h"
#include "app/Layout.h"
#include "app/Scenes.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/ScrollArea.h"
#include "engine/canvas/Scrollbar.h"
#include "engine/core/Log.h"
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

// A control bound to a method by its name, for the panels whose operations are still being
// built: the click reaches the method as soon as the panel registers it, and says so until then.
std::function<void()> byName(engine::Component* target, std::string method) {
  return [target, method] {
    if (!target->callByName(method))
      engine::Log::warning("'" + target->object().path() + "' has no method \"" + method + "\" yet");
  };
}

void panelSounds(PanelBase& panel) {
  panel.showAudioCLip = AssetLibrary::clip("PanelShow");
  panel.hideAudioClip = AssetLibrary::clip("PanelHide");
}

// A panel: its object (placed, with its own interaction group so the alert can block it), the
// panel component, and the coloured plate that holds its content.
template <class P>
P& panel(engine::World& w, SceneObject& canvas, const std::string& name, Vec2 size, SceneObject*& plate) {
  auto& o = element(w, name, canvas, kCentre, {0, 0}, size);
  o.addComponent<engine::canvas::InteractionGroup>();
  auto& p = o.addComponent<P>();
  panelSounds(p);
  plate = &stretch(w, "Panel" + name, o);
  image(*plate, kPanelColor, "PanelBackground");
  return p;
}

void buildLogin(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::LoginPanel;
  SceneObject* plate = nullptr;
  auto& login = panel<LoginPanel>(w, canvas, "LoginPanel", {640, 560}, plate);
  login.panelLogin = Ref<SceneObject>(plate);
  auto* p = &login;
  auto& title = element(w, "Icon", *plate, {0.5f, 1}, {0, -70}, {96, 96});
  image(title, {1, 1, 1, 1}, "AppIcon");
  for (auto [field, name, y, password] : {std::tuple{&login.userNameField, "UserName", 70.0f, false},
                                          std::tuple{&login.passwordField, "Password", -10.0f, true}}) {
    auto& f = input(w, name, *plate, {0, y}, password ? "Password" : "Name", password);
    f.onValueChanged.subscribe([p](std::string s) { p->ValidateUserPassword(s); });
    *field = Ref<engine::canvas::InputField>(&f);
  }
  login.loginButton = Ref<engine::canvas::Button>(
      &button(w, "LoginButton", *plate, kCentre, {0, -105}, {260, 80}, kGreen, "OK", [p] { p->Login(); }));
  login.closeButton = Ref<engine::canvas::Button>(
      &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [p] { p->Close(); }));
  button(w, "RegisterButton", *plate, kCentre, {-200, -210}, {170, 64}, kBlue, "+", byName(p, "Register"));
  button(w, "RecoverButton", *plate, kCentre, {0, -210}, {170, 64}, kOrange, "?", byName(p, "RecoverPassword"));
  button(w, "DeleteUserButton", *plate, kCentre, {200, -210}, {170, 64}, kRed, "-", [p] { p->DeleteUser(); });
  auto& version = element(w, "Version", *plate, {1, 0}, {-70, 24}, {120, 32});
  auto& label = version.addComponent<engine::canvas::Text>();
  label.fontSize = 18;
  label.color = {0.4f, 0.4f, 0.4f, 1};
  label.raycastTarget = false;
  login.versionLabel = Ref<engine::canvas::Text>(&label);
  ui.loginPanel = Ref<LoginPanel>(&login);
}

void buildActiveSession(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& active = panel<ActiveSessionPanel>(w, canvas, "ActiveSessionPanel", {600, 400}, plate);
  active.PanelActiveSession = Ref<SceneObject>(plate);
  auto& nameBox = element(w, "UserName", *plate, kCentre, {0, 60}, {520, 80});
  auto& name = nameBox.addComponent<engine::canvas::Text>();
  name.fontSize = 34;
  name.alignment = engine::canvas::TextAlignment::MiddleCenter;
  name.raycastTarget = false;
  active.userNameLabel = Ref<engine::canvas::Text>(&name);
  auto* p = &active;
  button(w, "ConfirmButton", *plate, kCentre, {-120, -90}, {200, 90}, kGreen, "OK", [p] { p->ConfirmUser(); });
  button(w, "DenyButton", *plate, kCentre, {120, -90}, {200, 90}, kRed, "X", [p] { p->DenyUser(); });
  // What the panel switches off with itself once answered.
  auto& panelL = stretch(w, "PanelL", *plate);
  panelL.setActive(false);
  active.panelL = Ref<SceneObject>(&panelL);
  ui.activeSessionPanel = Ref<ActiveSessionPanel>(&active);
}

void buildUserDelete(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::AlertDeletePanel;
  using Qerto::Framework::UI::UserDeletePanel;
  SceneObject* plate = nullptr;
  auto& deletion = panel<UserDeletePanel>(w, canvas, "UserDeletePanel", {640, 480}, plate);
  deletion.panelDeleteUser = Ref<SceneObject>(plate);
  auto* p = &deletion;
  for (auto [field, name, y, password] : {std::tuple{&deletion.userNameField, "UserName", 80.0f, false},
                                          std::tuple{&deletion.passwordField, "Password", 0.0f, true}}) {
    auto& f = input(w, name, *plate, {0, y}, password ? "Password" : "Name", password);
    f.onValueChanged.subscribe([p](std::string s) { p->ValidateUserPassword(s); });
    *field = Ref<engine::canvas::InputField>(&f);
  }
  deletion.deleteButton = Ref<engine::canvas::Button>(
      &button(w, "DeleteButton", *plate, kCentre, {0, -110}, {260, 80}, kRed, "-", [p] { p->showAlert(); }));
  deletion.closeButton = Ref<engine::canvas::Button>(
      &button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [p] { p->Close(); }));
  // The confirmation lies over the panel with its own group, so the alert blocks it too.
  SceneObject* dialog = nullptr;
  auto& confirmation = panel<AlertDeletePanel>(w, canvas, "AlertDeletePanel", {480, 300}, dialog);
  confirmation.alertPanel = Ref<SceneObject>(dialog);
  auto* c = &confirmation;
  button(w, "AcceptButton", *dialog, kCentre, {-110, -60}, {180, 80}, kRed, "OK", [p] { p->Delete(); });
  button(w, "CancelButton", *dialog, kCentre, {110, -60}, {180, 80}, kGreen, "X", [c] { c->Cancel(); });
  deletion.alertPanel = Ref<AlertDeletePanel>(&confirmation);
  ui.deleteUserPanel = Ref<UserDeletePanel>(&deletion);
}

void buildTerms(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::TermsAndPrivacyPanel;
  SceneObject* plate = nullptr;
  auto& terms = panel<TermsAndPrivacyPanel>(w, canvas, "TermsAndPrivacyPanel", {1000, 620}, plate);
  terms.panelTP = Ref<SceneObject>(plate);
  auto* p = &terms;
  for (auto [text, bar, page] : {std::tuple{&terms.termsText, &terms.termsVerticalScrollbar, "TermsPage"},
                                 std::tuple{&terms.privacyText, &terms.privacyVerticalScrollbar, "PrivacyPage"}}) {
    auto& pageObject = element(w, page, *plate, kCentre, {0, -20}, {900, 460});
    auto& body = element(w, "Text", pageObject, kCentre, {-20, 0}, {840, 460});
    auto& t = body.addComponent<engine::canvas::Text>();
    t.fontSize = 20;
    t.raycastTarget = false;
    *text = Ref<engine::canvas::Text>(&t);
    auto& barObject = element(w, "Scrollbar", pageObject, {1, 0.5f}, {-15, 0}, {30, 460});
    image(barObject, {0.8f, 0.8f, 0.8f, 1});
    *bar = Ref<engine::canvas::Scrollbar>(&barObject.addComponent<engine::canvas::Scrollbar>());
  }
  button(w, "TermsTab", *plate, {0.5f, 1}, {-120, -40}, {200, 56}, kBlue, "1", [p] { p->ShowPanelTerms(); });
  button(w, "PrivacyTab", *plate, {0.5f, 1}, {120, -40}, {200, 56}, kBlue, "2", [p] { p->ShowPanelNotice(); });
  button(w, "TermsLink", *plate, {0, 0}, {110, 40}, {180, 56}, kOrange, "www", [p] { p->ShowTermsConditions(); });
  button(w, "PrivacyLink", *plate, {0, 0}, {310, 40}, {180, 56}, kOrange, "www", [p] { p->ShowNoticePrivacy(); });
  button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", byName(p, "Close"));
  const std::string site = PlatformConfig::current().siteURL;
  terms.termsConditions = site + "/terms";
  terms.noticePrivacy = site + "/privacy";
  ui.privacyPolicyPanel = Ref<TermsAndPrivacyPanel>(&terms);
}

void buildVersionUpdate(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& update = panel<Qerto::Framework::UI::VersionUpdatePanel>(w, canvas, "VersionUpdatePanel", {520, 420}, plate);
  update.panelUpdate = Ref<SceneObject>(plate);
  update.image = "AppIcon";
  auto* p = &update;
  update.button = Ref<engine::canvas::Button>(
      &button(w, "StoreButton", *plate, kCentre, {0, 0}, {220, 220}, {1, 1, 1, 1}, "", [p] { p->openStore(); }));
  ui.versionUpdatePanel = Ref<Qerto::Framework::UI::VersionUpdatePanel>(&update);
}

void buildTrophies(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& trophies = panel<Qerto::Framework::UI::TrophiesPanel>(w, canvas, "TrophiesPanel", {520, 420}, plate);
  trophies.panelTrophies = Ref<SceneObject>(plate);
  auto& amountBox = element(w, "Amount", *plate, kCentre, {0, 40}, {300, 140});
  auto& amount = amountBox.addComponent<engine::canvas::Text>();
  amount.fontSize = 96;
  amount.color = kOrange;
  amount.alignment = engine::canvas::TextAlignment::MiddleCenter;
  amount.raycastTarget = false;
  trophies.trophiesAmount = Ref<engine::canvas::Text>(&amount);
  auto* t = &trophies;
  button(w, "CloseButton", *plate, kCentre, {0, -130}, {200, 90}, kGreen, "OK", [t] { t->Close(); });
  ui.trophiesPanel = Ref<Qerto::Framework::UI::TrophiesPanel>(&trophies);
}

void buildRecommendations(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  SceneObject* plate = nullptr;
  auto& recs =
      panel<Qerto::Framework::UI::GameRecommendationsPanel>(w, canvas, "GameRecommendationsPanel", {900, 480}, plate);
  recs.panelRecomendations = Ref<SceneObject>(plate);
  auto* r = &recs;
  button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [r] { r->Close(); });

  // The online slots live on an object that stays active, since their picture downloads run on it.
  auto& slotsObject = stretch(w, "GameRecommendationsReceived", *plate, 40);
  auto& received = slotsObject.addComponent<Qerto::Framework::UI::GameRecommendationsReceived>();
  for (int i = 0; i < 3; ++i) {
    auto& slot =
        element(w, "Game" + std::to_string(i), slotsObject, {0.5f, 0.5f}, {-270.0f + 270.0f * i, 0}, {240, 300});
    Qerto::Framework::UI::GameRecommendationsReceived::Game g;
    g.go = Ref<SceneObject>(&slot);
    auto& pic = element(w, "Image", slot, {0.5f, 1}, {0, -100}, {180, 180});
    g.image = Ref<engine::canvas::Image>(&image(pic, {1, 1, 1, 1}));
    auto& nameBox = element(w, "Name", slot, {0.5f, 0}, {0, 70}, {240, 40});
    auto& name = nameBox.addComponent<engine::canvas::Text>();
    name.fontSize = 22;
    name.alignment = engine::canvas::TextAlignment::MiddleCenter;
    name.raycastTarget = false;
    g.name = Ref<engine::canvas::Text>(&name);
    auto* rec = &received;
    g.button = Ref<engine::canvas::Button>(
        &button(w, "Button", slot, {0.5f, 0}, {0, 20}, {160, 50}, kGreen, "", [rec, i] { rec->OpenLink(i); }));
    received.game.push_back(g);
  }
  auto& only = element(w, "OnlyOne", *plate, kCentre, {0, 0}, {300, 300});
  only.setActive(false);
  received.onlyOne = Ref<SceneObject>(&only);
  ui.gameRecommendationsPanel = Ref<Qerto::Framework::UI::GameRecommendationsPanel>(&recs);
  ui.gameRecommendationsReceived = Ref<Qerto::Framework::UI::GameRecommendationsReceived>(&received);
}

void buildAlert(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  using Qerto::Framework::UI::AlertPanel;
  auto& o = element(w, "AlertPanel", canvas, kCentre, {0, 0}, {560, 300});
  auto& alert = o.addComponent<AlertPanel>();
  panelSounds(alert);
  auto& plate = stretch(w, "PanelAlert", o);
  image(plate, kPanelColor, "PanelBackground");
  alert.panelAlert = Ref<SceneObject>(&plate);
  const char* kinds[] = {"None", "Progress", "Success", "Error"};
  const engine::Color colours[] = {kInk, kBlue, kGreen, kRed};
  const char* sounds[] = {"AlertNone", "AlertProgress", "AlertSuccess", "AlertError"};
  for (int i = 0; i < AlertPanel::kKinds; ++i) {
    auto& group = stretch(w, kinds[i], plate, 20);
    alert.groups.emplace_back(&group);
    auto& label = text(w, "Message", group, "", 28, colours[i]);
    alert.labels.emplace_back(&label);
    alert.audioClips.push_back(AssetLibrary::clip(sounds[i]));
  }
  auto& icon = element(w, "ProgressIcon", *alert.groups[1], {0.5f, 0}, {0, 50}, {64, 64});
  image(icon, kBlue, "AccessIcon");
  alert.progressIcon = Ref<SceneObject>(&icon);
  for (auto [field, name] : {std::pair{&alert.titlePR, "TitlePR"},
                             {&alert.closePR, "ClosePR"},
                             {&alert.userNFPR, "UserNotFoundPR"},
                             {&alert.continuePR, "ContinuePR"}}) {
    auto& extra = stretch(w, name, plate);
    extra.setActive(false);
    *field = Ref<SceneObject>(&extra);
  }
  ui.alertPanel = Ref<AlertPanel>(&alert);
}

void buildSplash(engine::World& w, SceneObject& canvas, VumAppUI& ui) {
  auto& o = stretch(w, "Splash", canvas);
  image(o, {1, 1, 1, 1});
  auto& splash = o.addComponent<VumAppSplash>();
  o.addComponent<engine::SoundEmitter>().setClip(AssetLibrary::clip("SplashWipe"));
  auto& logoBox = element(w, "Logo", o, kCentre, {0, 60}, {320, 320});
  image(logoBox, {1, 1, 1, 1}, "SplashLogo");
  // The wiper covers the logo and moves its left edge to the right to uncover it.
  auto& wiper = stretch(w, "Wiper", logoBox);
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
  splash.fader = Ref<engine::canvas::Image>(&image(fader, {0, 0, 0, 1}));
  fader.addComponent<engine::SoundEmitter>().setClip(AssetLibrary::clip("SplashTitle"));
  ui.splashScreen = Ref<VumAppSplash>(&splash);
}

void buildDebugConsole(engine::World& w, SceneObject& platform) {
  using Qerto::Framework::Managers::VumDebug;
  auto& o = w.create("VumDebug", &platform);
  auto& canvas = o.addComponent<engine::canvas::Canvas>();
  canvas.setReferenceResolution(kReferenceResolution);
  canvas.sortingOrder = 100;
  auto& console = o.addComponent<VumDebug>();
  auto& view = element(w, "ScrollView", o, {0, 1}, {330, -200}, {640, 380});
  image(view, {0, 0, 0, 0.6f});
  view.addComponent<engine::canvas::RectMask>();
  auto& content = stretch(w, "Content", view, 6);
  auto& area = view.addComponent<engine::canvas::ScrollArea>();
  area.content = Ref<engine::canvas::RectTransform>(content.getComponent<engine::canvas::RectTransform>());
  area.viewport = Ref<engine::canvas::RectTransform>(view.getComponent<engine::canvas::RectTransform>());
  console.scrollView = Ref<SceneObject>(&view);
  console.content = area.content;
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
  platform.keepAcrossLoads();

  auto& manager = w.create("VumApp", &platform);
  manager.setActive(false);
  auto& app = manager.addComponent<VumApp>();
  app.gameID = config.gameID;
  app.debug = config.debug;
  app.icon = "AppIcon";
  manager.addComponent<Qerto::Framework::Managers::VumComunications>().URLType = config.URLType;
  manager.addComponent<Qerto::Framework::Managers::VumSaveCache>();
  manager.addComponent<Qerto::Framework::Managers::VumCache>();

  auto& canvasObject = w.create("Canvas", &platform);
  auto& canvas = canvasObject.addComponent<engine::canvas::Canvas>();
  canvas.setReferenceResolution(kReferenceResolution);
  canvas.sortingOrder = 10;
  canvasObject.addComponent<engine::canvas::EventDispatcher>();
  canvasObject.addComponent<engine::canvas::PointerInputModule>();
  auto& ui = canvasObject.addComponent<VumAppUI>();

  auto& dimmer = stretch(w, "Dimmer", canvasObject);
  ui.backdroundDimmer = Ref<engine::canvas::Image>(&image(dimmer, {0, 0, 0, 0}));
  dimmer.setActive(false);

  buildLogin(w, canvasObject, ui);
  buildActiveSession(w, canvasObject, ui);
  // The registration and password recovery panels of the account feature take their places
  // here, beside the log-in, once they are built (the UI root's registerPanel and
  // resetPasswordPanel stay empty until then).
  buildUserDelete(w, canvasObject, ui);
  buildTerms(w, canvasObject, ui);
  buildVersionUpdate(w, canvasObject, ui);
  buildTrophies(w, canvasObject, ui);
  buildRecommendations(w, canvasObject, ui);
  buildAlert(w, canvasObject, ui);

  auto& access = element(w, "AccessIcon", canvasObject, {1, 1}, {-50, -50}, {64, 64});
  image(access, {1, 1, 1, 1}, "AccessIcon");
  access.setActive(false);
  ui.accessIcon = Ref<SceneObject>(&access);

  buildSplash(w, canvasObject, ui);
  buildDebugConsole(w, platform);
  manager.setActive(true);

  w.create("NextSceneLoader").addComponent<NextSceneLoader>().nextSceneIndex = kMenu;
}

}  // namespace app::scenes
