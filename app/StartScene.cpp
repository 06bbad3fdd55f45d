#include <memory>
#include <string>

#include "accounts/ActiveSessionPanel.h"
#include "accounts/LoginPanel.h"
#include "app/AssetLibrary.h"
#include "app/Layout.h"
#include "app/Scenes.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/ScrollArea.h"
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
  SceneObject* plate = nullptr;
  auto& login = panel<Qerto::Framework::UI::LoginPanel>(w, canvas, "LoginPanel", {640, 520}, plate);
  login.panelLogin = Ref<SceneObject>(plate);
  auto& title = element(w, "Icon", *plate, {0.5f, 1}, {0, -70}, {96, 96});
  image(title, {1, 1, 1, 1}, "AppIcon");
  login.userNameField = Ref<engine::canvas::InputField>(&input(w, "UserName", *plate, {0, 50}, "Name", false));
  login.passwordField = Ref<engine::canvas::InputField>(&input(w, "Password", *plate, {0, -30}, "Password", true));
  // The log-in operations come with the account panels; the buttons are in place for them.
  login.loginButton = Ref<engine::canvas::Button>(&button(w, "LoginButton", *plate, kCentre, {0, -130}, {260, 80}, kGreen, "OK", {}));
  login.closeButton =
      Ref<engine::canvas::Button>(&button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", {}));
  auto& version = element(w, "Version", *plate, {1, 0}, {-70, 24}, {120, 32});
  auto& label = version.addComponent<engine::canvas::Text>();
  label.fontSize = 18;
  label.color = {0.4f, 0.4f, 0.4f, 1};
  label.raycastTarget = false;
  login.versionLabel = Ref<engine::canvas::Text>(&label);
  ui.loginPanel = Ref<Qerto::Framework::UI::LoginPanel>(&login);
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
  button(w, "ConfirmButton", *plate, kCentre, {-120, -90}, {200, 90}, kGreen, "OK", {});
  button(w, "DenyButton", *plate, kCentre, {120, -90}, {200, 90}, kRed, "X", {});
  ui.activeSessionPanel = Ref<ActiveSessionPanel>(&active);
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
  auto& recs = panel<Qerto::Framework::UI::GameRecommendationsPanel>(w, canvas, "GameRecommendationsPanel", {900, 480}, plate);
  recs.panelRecomendations = Ref<SceneObject>(plate);
  auto* r = &recs;
  button(w, "CloseButton", *plate, {1, 1}, {-40, -40}, {64, 64}, kRed, "X", [r] { r->Close(); });

  // The online slots live on an object that stays active, since their picture downloads run on it.
  auto& slotsObject = stretch(w, "GameRecommendationsReceived", *plate, 40);
  auto& received = slotsObject.addComponent<Qerto::Framework::UI::GameRecommendationsReceived>();
  for (int i = 0; i < 3; ++i) {
    auto& slot = element(w, "Game" + std::to_string(i), slotsObject, {0.5f, 0.5f}, {-270.0f + 270.0f * i, 0}, {240, 300});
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
  for (auto [field, name] : {std::pair{&alert.titlePR, "TitlePR"}, {&alert.closePR, "ClosePR"},
                             {&alert.userNFPR, "UserNotFoundPR"}, {&alert.continuePR, "ContinuePR"}}) {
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
  // The registration, recovery, terms and deletion panels of the account feature take their
  // places here, between the log-in and the update prompt, once they are built.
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
