/*
 * Drives the start-up and session handling of VumApp through a simulated world, with real HTTP to
 * two loopback servers: one for the game API, one for the public site that is probed for
 * connectivity. A test builds the scene, finishes the splash by hand and steps the world until a
 * panel shows or the manager is initialized. The session tests mostly skip that path and call
 * Initialize directly, then pause and resume the world to see what lands in the cache or reaches
 * the server. Much of the state under test is static, so paths and device settings must be in
 * place before the scene is built, and set again after a reset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accounts/ActiveSessionPanel.h"
#include "accounts/LoginPanel.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VersionUpdatePanel.h"
#include "platform/VumApp.h"
#include "platform/VumAppPluginBridge.h"
#include "platform/VumAppSplash.h"
#include "platform/VumSaveCache.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/server/TestServer.h"
#include "ui/VumAppUI.h"

using namespace Qerto::Framework::Managers;
using engine::device::Device;
using engine::device::PlatformKind;
using Qerto::Framework::UI::LoginPanel;
using Qerto::Framework::UI::VersionUpdatePanel;
using Qerto::Framework::UI::VumAppUI;
using testing_support::ScriptedReply;
using testing_support::TEST_APP_TOKEN;

namespace {

// The start scene as the platform sees it: the manager, the UI root with the panels the start-up
// opens, and a splash that the test finishes by hand. The server and the public site are
// loopback servers; the site can be made unreachable.
class StartUpTest : public testing_support::WorldTest {
 protected:
  // Members are constructed before this body runs, so the temporary folder and the site server can
  // already be used here. Record mode is what lets a later test read back the store address
  // instead of opening it.
  StartUpTest() {
    engine::storage::DataFolder::setPath(data.path());
    VumAppPluginBridge::setSessionFile(data / "shared" / "active-session");
    Device::setOpenMode(engine::device::OpenMode::Record);
    Device::setBuildVersion("3.1.4");
    site.reply("/", {200, "<html>portal</html>", "text/html"});
  }

  // Only the public site is ever made unreachable, by pointing at loopback port 1, where normally
  // nothing listens. The API server stays up in both cases, so a count of zero requests there
  // shows that the code chose not to call it.
  void configure(bool siteReachable) {
    PlatformConfig::setCurrent(
        testing_support::testPlatformConfig(server.origin(), siteReachable ? site.origin() : "http://127.0.0.1:1"));
  }

  // Panels are wired to the UI root before the manager is created, so its first frame finds them
  // all. The returned manager belongs to the world and is gone once its root is destroyed.
  VumApp& build(bool siteReachable = true) {
    configure(siteReachable);
    auto& root = world().create("UI");
    auto& ui = root.addComponent<VumAppUI>();
    auto& splashObject = world().create("Splash", &root);
    splashObject.setActive(false);  // finished by the test, not by its animation
    splash = &splashObject.addComponent<VumAppSplash>();
    ui.splashScreen = splash.get();
    ui.loginPanel = &world().create("LoginPanel", &root).addComponent<LoginPanel>();
    ui.activeSessionPanel = &world().create("ActiveSessionPanel", &root).addComponent<ActiveSessionPanel>();
    ui.versionUpdatePanel = &world().create("VersionUpdatePanel", &root).addComponent<VersionUpdatePanel>();
    auto& label = world().create("Version", &root);
    ui.loginPanel->versionLabel = &label.addComponent<engine::canvas::Text>();
    auto& app = world().create("VumApp").addComponent<VumApp>();
    // This number comes back as the session's game_id and as the game_id field of the version
    // request.
    app.gameID = 7;
    app.debug = true;
    frame();  // the panels hide themselves on their first frame
    return app;
  }

  // Needs build() first, as the splash reference is empty until then. It sets just the flag; the
  // start-up moves on in the frames stepped afterwards.
  void finishSplash() { splash->donePlaying = true; }

  // For conditions that depend on server replies, which take real time to arrive; plain runFor is
  // used where simulated time is enough.
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 10) {
    return testing_support::runPaced(world(), condition, realSeconds);
  }

  // A missing panel counts as not shown, so a negative check passes for null as well as for an
  // inactive object.
  bool shown(engine::Component* panel) const { return panel && panel->object().activeSelf(); }
  VumAppUI& ui() { return *VumAppUI::Instance(); }

  testing_support::TempFolder data;
  testing_support::TestServer server;
  testing_support::TestServer site;
  engine::Ref<VumAppSplash> splash;
};

TEST_F(StartUpTest, OfflineStartWaitsForTheSplashThenStartsWithTheDefaultPlayer) {
  build(false);
  // Two simulated seconds give the start-up room to run ahead of the splash if it were not waiting
  // for it.
  world().runFor(2);
  // The label keeps the first two parts of the build version: 3.1.4 becomes v3.1.
  EXPECT_EQ(ui().loginPanel->versionLabel->text, "v3.1");
  EXPECT_FALSE(VumApp::isInitialized());
  EXPECT_EQ(server.requestCount() + site.requestCount(), 0u) << "nothing is asked before the splash ends";
  finishSplash();
  ASSERT_TRUE(runUntil([] { return VumApp::isInitialized(); }));
  EXPECT_FALSE(VumApp::internetAvailable);
  ASSERT_TRUE(VumApp::currentGameSesion);
  EXPECT_EQ(VumApp::currentGameSesion->player_id, "0");
  EXPECT_EQ(VumApp::currentGameSesion->game_id, 7);
  // The API server would have answered, so zero means a failed probe skips the version check
  // altogether.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(shown(ui().loginPanel.get()));
}

TEST_F(StartUpTest, CurrentVersionGoesOnToTheLogInPanelOnline) {
  build();
  // A reply without a version list means the installed build is current.
  server.reply("/wsmobile/v1/game/validate_version", {200, R"({"s":0,"m":"No hay version nueva"})"});
  finishSplash();
  ASSERT_TRUE(runUntil([&] { return shown(ui().loginPanel.get()); }));
  EXPECT_TRUE(VumApp::internetAvailable);
  EXPECT_FALSE(VumApp::isInitialized()) << "the log-in panel takes the start further";
  EXPECT_TRUE(log().contains("version updated"));
  EXPECT_TRUE(log().contains("Skipping check version, start login"));
  EXPECT_EQ(site.requestsTo("/").size(), 2u) << "one probe before the version check, one after";
  // The app token is meant for the API server alone and must not travel to the public site.
  for (auto& probe : site.requestsTo("/")) EXPECT_FALSE(probe.hasHeader("X-vumvumvum-app-token"));
  auto sent = server.requestsTo("/wsmobile/v1/game/validate_version");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("X-vumvumvum-app-token"), TEST_APP_TOKEN);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(sent[0].form(), (Fields{{"so", "android"}, {"game_id", "7"}, {"version", "3.1.4"}}))
      << "the build version is sent, not the platform label";
}

TEST_F(StartUpTest, AFailedOrEmptyVersionCheckGoesOn) {
  // In turn: an error status, an empty version list, a body that is not JSON, a null list entry
  // and an empty body. None of them may block the player from logging in.
  const ScriptedReply replies[] = {{404, "not here"},
                                   {200, R"({"s":0,"m":"x","version":[]})"},
                                   {200, "<html>"},
                                   {200, R"({"version":[null]})"},
                                   {200, ""}};
  for (const auto& reply : replies) {
    SCOPED_TRACE(std::to_string(reply.status) + " " + reply.body);
    // The first pass has no roots yet, so this is skipped; later passes tear down the previous
    // scene to get a fresh start within one test.
    if (!world().roots().empty()) {
      while (!world().roots().empty()) world().destroyImmediate(*world().roots().front());
      engine::StaticState::resetAll();
      // The reset covers static state, so the paths set in the constructor are applied again
      // before anything is stored or read.
      engine::storage::DataFolder::setPath(data.path());
      VumAppPluginBridge::setSessionFile(data / "shared" / "active-session");
    }
    server.reply("/wsmobile/v1/game/validate_version", reply);
    build();
    finishSplash();
    // EXPECT rather than ASSERT, so one bad reply does not keep the remaining ones from being
    // tried.
    EXPECT_TRUE(runUntil([&] { return shown(ui().loginPanel.get()); }));
    EXPECT_FALSE(shown(ui().versionUpdatePanel.get()));
  }
}

TEST_F(StartUpTest, ANewerVersionHoldsTheStartAtThePromptWithThisSystemsStoreLink) {
  const std::pair<PlatformKind, const char*> systems[] = {{PlatformKind::Android, "https://play.example/app"},
                                                          {PlatformKind::IPhone, "https://apps.example/app"},
                                                          {PlatformKind::WindowsPlayer, "https://windows.example/app"}};
  server.reply(
      "/wsmobile/v1/game/validate_version",
      {200,
       R"({"s":0,"m":"","version":[{"appstore":"https://apps.example/app","googleplay":"https://play.example/app",)"
       R"("windows_store":"https://windows.example/app"},{"googleplay":"https://other"}]})"});
  for (auto [system, link] : systems) {
    SCOPED_TRACE(link);
    if (!world().roots().empty()) {
      while (!world().roots().empty()) world().destroyImmediate(*world().roots().front());
      engine::StaticState::resetAll();
      engine::storage::DataFolder::setPath(data.path());
      VumAppPluginBridge::setSessionFile(data / "shared" / "active-session");
      Device::setOpenMode(engine::device::OpenMode::Record);
    }
    // Set after the reset, so that the reset cannot undo the choice of system.
    Device::setPlatform(system);
    build();
    finishSplash();
    ASSERT_TRUE(runUntil([&] { return log().contains("new version found"); }));
    // When the log line appears the panel may already be active, but it must still have zero
    // width; the check fails only if it is both active and scaled up.
    EXPECT_FALSE(shown(ui().versionUpdatePanel.get()) &&
                 ui().versionUpdatePanel->object().transform().localScale().x > 0);
    ASSERT_TRUE(runUntil([&] { return shown(ui().versionUpdatePanel.get()); }));
    // Leaves time for the panel to finish opening, and for a start that was not really held to
    // reach initialization or the log-in panel.
    world().runFor(3);
    EXPECT_EQ(ui().versionUpdatePanel->link, link);
    EXPECT_FALSE(VumApp::isInitialized());
    EXPECT_FALSE(shown(ui().loginPanel.get()));
    // A held start probes once, and 1 % 2 is 1. A start that went on would probe again after the
    // check, giving 2 and a remainder of 0.
    EXPECT_EQ(site.requestsTo("/").size() % 2, 1u) << "no second probe";
    ui().versionUpdatePanel->openStore();
    EXPECT_EQ(Device::openedAddresses().back(), link);
    // Brings the probe count back to zero, which the odd-count check of the next pass relies on.
    site.clearRequests();
  }
}

// Only a Google Play link is offered to an iPhone. A link for another system is not used as a
// substitute, and a prompt with nowhere to go is not shown.
TEST_F(StartUpTest, ANewerVersionWithoutAStoreLinkForThisSystemGoesOn) {
  Device::setPlatform(PlatformKind::IPhone);
  server.reply("/wsmobile/v1/game/validate_version",
               {200, R"({"version":[{"googleplay":"https://play.example/app"}]})"});
  build();
  finishSplash();
  ASSERT_TRUE(runUntil([&] { return shown(ui().loginPanel.get()); }));
  EXPECT_FALSE(shown(ui().versionUpdatePanel.get()));
}

TEST_F(StartUpTest, AStoredActiveSessionOpensItsPanelInsteadOfTheLogIn) {
  // Stored before the scene is built, so the start-up finds it. Without it, the same offline start
  // would initialize with the default player.
  VumAppPluginBridge::SetLoggedUserInfo(
      R"({"playerData":{"id":"5","username":"Ann"},"date_lastLogin":"2019-03-07 09:05:00"})");
  build(false);
  finishSplash();
  ASSERT_TRUE(runUntil([&] { return shown(ui().activeSessionPanel.get()); }));
  EXPECT_FALSE(shown(ui().loginPanel.get()));
  EXPECT_FALSE(VumApp::isInitialized());
}

// sessions ----------------------------------------------------------------------------------

class SessionTest : public StartUpTest {
 protected:
  // Bypasses the start-up: the splash is never finished, so the direct Initialize call is what
  // creates the session.
  VumApp& initializedOffline() {
    VumApp& app = build(false);
    app.Initialize(false);
    return app;
  }
  // An absent list counts as zero, which is the state before anything has been stored.
  size_t cachedSessions() {
    return VumSaveCache::sessionsCache().game_sessions ? VumSaveCache::sessionsCache().game_sessions->size() : 0;
  }
};

TEST_F(SessionTest, PauseEndsAndStoresTheSessionAndResumeStartsANewOneForTheSameGame) {
  initializedOffline();
  auto first = VumApp::currentGameSesion;
  VumApp::SetGameInfo("level 1");
  VumApp::SetGameInfo("level 2");
  world().pause(true);
  EXPECT_EQ(cachedSessions(), 1u);
  auto stored = VumSaveCache::sessionsCache().game_sessions->front();
  // Each SetGameInfo call appends to the session, so both levels are kept in call order.
  EXPECT_EQ(stored.game_info, (std::vector<std::string>{"level 1", "level 2"}));
  EXPECT_EQ(stored.player_id, "0");
  EXPECT_TRUE(stored.user_agent.has_value());
  world().pause(true);
  EXPECT_EQ(cachedSessions(), 1u) << "a second pause stores nothing more";
  world().pause(false);
  EXPECT_NE(VumApp::currentGameSesion, first);
  EXPECT_EQ(VumApp::currentGameSesion->game_id, 7);
  EXPECT_EQ(server.requestCount(), 0u) << "the default player's sessions are not reported";
}

// With no session running, pause has nothing to store, and resume must not create a session on its
// own.
TEST_F(SessionTest, PauseBeforeInitializationDoesNothing) {
  build(false);
  world().pause(true);
  world().pause(false);
  EXPECT_FALSE(VumApp::currentGameSesion);
  EXPECT_EQ(cachedSessions(), 0u);
}

TEST_F(SessionTest, InitializeAgainKeepsTheRunningSessionInsteadOfDroppingIt) {
  VumApp& app = initializedOffline();
  auto first = VumApp::currentGameSesion;
  app.Initialize(false);
  // The running session is replaced but not lost: it moves to the cache, whose count goes from 0
  // to 1. Init, called below, leaves the current session in place instead.
  EXPECT_NE(VumApp::currentGameSesion, first);
  EXPECT_EQ(cachedSessions(), 1u);
  app.Init();
  EXPECT_TRUE(VumApp::currentGameSesion) << "Init after initialization keeps the running session";
}

TEST_F(SessionTest, OnlyTheRegisteredManagerCountsPauses) {
  initializedOffline();
  world().create("Second").addComponent<VumApp>();
  frame();
  world().pause(true);
  EXPECT_EQ(cachedSessions(), 1u);
}

TEST_F(SessionTest, ASecondManagerAfterInitializationSetsTheLabelAndRunsNoStartUp) {
  build(false);
  finishSplash();
  ASSERT_TRUE(runUntil([] { return VumApp::isInitialized(); }));
  // Taken as a baseline after the first start, so the later check measures only what the second
  // manager adds.
  const size_t probes = log().count("Checking Internet connection");
  const auto session = VumApp::currentGameSesion;
  // Cleared so that the text found afterwards can only have been written by the second manager.
  ui().loginPanel->versionLabel->text = "";

  world().create("LaterScene").addComponent<VumApp>();
  world().runFor(2);
  EXPECT_EQ(ui().loginPanel->versionLabel->text, "v3.1");
  EXPECT_EQ(log().count("Checking Internet connection"), probes) << "no second probe";
  EXPECT_EQ(VumApp::currentGameSesion, session) << "no second initialization";
}

TEST_F(SessionTest, TheManagerMovesToTheLastPlaceAmongTheRootsAfterASceneLoad) {
  VumApp& app = build(false);
  world().registerScene(1, [](engine::World& w) {
    w.create("Level");
    w.create("Hud");
  });
  world().loadScene(1);
  // The two roots of the new scene plus the manager, which has to survive the load.
  ASSERT_GE(world().roots().size(), 3u);
  EXPECT_EQ(world().roots().back().get(), &app.object());
}

TEST_F(SessionTest, AKnownPlayerClaimsTheDefaultSessionsAndFlushesOnResume) {
  server.reply("/wsmobile/v1/game/reportsessions", {200, R"({"s":1000,"m":"ok"})"});
  VumApp& app = build(false);
  configure(true);
  frame();
  app.Initialize(false);
  world().pause(true);  // one session of the default player
  // The player is set before Initialize so that the new session is created under id 42.
  VumApp::SetPlayerData(std::make_shared<VumApp::PlayerData>("42", "Ann"));
  app.Initialize(true);
  EXPECT_EQ(VumApp::currentGameSesion->player_id, "42");
  // Sessions of the default player are not reported while that player is current, so this first
  // report appears only once a known player has taken over.
  ASSERT_TRUE(runUntil([&] { return server.requestsTo("/wsmobile/v1/game/reportsessions").size() == 1; }));
  // Pausing stores the session of player 42, and resuming sends it, which makes the second report.
  world().pause(true);
  world().pause(false);
  ASSERT_TRUE(runUntil([&] { return server.requestsTo("/wsmobile/v1/game/reportsessions").size() == 2; }));
}

// Runs without a scene: the first call creates the player and the second returns the same object.
TEST_F(SessionTest, TheDefaultPlayerIsMadeOnceAndKept) {
  auto a = VumApp::playerData();
  EXPECT_EQ(a->id, "0");
  EXPECT_EQ(a->username, "Default");
  EXPECT_EQ(VumApp::playerData(), a);
}

}  // namespace
