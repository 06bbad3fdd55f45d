/*
 * Drives VumComunications against real local servers: an HTTPS one for the API and a plain HTTP
 * one for the web site that the connectivity check probes. A request returns a handle at once and
 * makes progress while the world runs frames, so the tests step the world until the handle is done
 * or the check has called back. They then compare the handle's state with what the servers
 * received. The address, certificate file and size caps come from the current PlatformConfig,
 * which tests replace before sending.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"
#include "platform/VumComunications.h"
#include "platform/VumEndpoints.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/server/BlackHole.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

using Qerto::Framework::Delegates::SimpleDelegate;
using Qerto::Framework::Managers::EUrlType;
using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::Managers::VumComunications;
namespace VumEndpoints = Qerto::Framework::Managers::VumEndpoints;
using testing_support::ScriptedReply;
using testing_support::TestCertificates;
using testing_support::TestServer;

namespace {

// Adds nothing to Component; it gives the tests an object on which tasks can be started.
class Caller : public engine::Component {};

// The API behind the development address (localhost) and the production address (127.0.0.1)
// of one HTTPS server, and the public web site on a plain HTTP server.
class ComunicationsTest : public testing_support::WorldTest {
 protected:
  ComunicationsTest() {
    PlatformConfig config;
    config.developmentURL = api.origin() + "/wsmobile/v1";
    config.productionURL = "https://127.0.0.1:" + std::to_string(api.port()) + "/wsmobile/v1";
    config.siteURL = site.origin();
    config.appToken = testing_support::TEST_APP_TOKEN;
    config.caFile = certificates.caFile().string();
    PlatformConfig::setCurrent(config);
    site.reply("/", {200, "<html>home</html>", "text/html"});
    frame();
  }

  // Paced to the wall clock by default, so the frame-time watchdog means real seconds.
  bool runUntil(const std::function<bool()>& condition, bool paced = true) {
    engine::World::RunLimits limits;
    limits.realSeconds = 10;
    limits.paced = paced;
    return world().runUntil(condition, limits);
  }

  // True means the handle finished within the 10 real seconds of runUntil, whether it succeeded or
  // failed. Callers must still look at failed().
  bool finish(const VumComunications::RequestHandle& handle) {
    return runUntil([&] { return handle->isDone(); });
  }

  // Runs the connectivity check on a component of its own; "ok", "none" or "" while running.
  std::string check(bool paced = true) {
    std::string outcome;
    auto& caller = world().create("Checker").addComponent<Caller>();
    // Both callbacks append instead of assigning, so a second call would show up as a text such as
    // "okok" or "oknone" and fail the comparison.
    caller.startTask(VumComunications::CheckInternetConnection(SimpleDelegate<>([&] { outcome += "ok"; }),
                                                               SimpleDelegate<>([&] { outcome += "none"; })));
    runUntil([&] { return !outcome.empty(); }, paced);
    // Runs on a little after the first outcome, giving a wrong second callback the chance to
    // appear.
    frames(2);
    return outcome;
  }

  // Must stay above api, which is constructed from it; members are initialised in the order of
  // their declaration.
  TestCertificates certificates;
  TestServer api{certificates};
  TestServer site;
};

TEST_F(ComunicationsTest, EveryPostAndGetCarriesTheTokenAndTheProbeNone) {
  auto post = VumComunications::POST("/user/session", {{"us", "ann"}, {"ps", "secret"}});
  auto get = VumComunications::GET("/catalog/terms");
  ASSERT_TRUE(runUntil([&] { return post->isDone() && get->isDone(); }));
  EXPECT_EQ(check(), "ok");

  auto received = api.requests();
  // The two API calls were in flight together and the probe went to the other server, so exactly
  // two requests are expected here.
  ASSERT_EQ(received.size(), 2u);
  for (const auto& r : received) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(r.header("X-vumvumvum-app-token"), testing_support::TEST_APP_TOKEN);
  }
  EXPECT_EQ(api.requestsTo("/wsmobile/v1/user/session").size(), 1u);
  EXPECT_EQ(api.requestsTo("/wsmobile/v1/catalog/terms").at(0).method, "GET");
  auto probes = site.requests();
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].method, "GET");
  EXPECT_EQ(probes[0].path, "/");
  EXPECT_FALSE(probes[0].hasHeader("X-vumvumvum-app-token"));
}

TEST_F(ComunicationsTest, FormFieldsArriveInTheCallersOrderWithTheirTextIntact) {
  // The values hold an ampersand, an equals sign, spaces, accented letters and an emoji. Sent
  // unescaped, "ana & bea=amigas" would be split into two fields by the server.
  auto request =
      VumEndpoints::UserRegistration("ana & bea=amigas", "pa ss", "pa ss", "2", "Perro café 🐶", "1", "5 años", true);
  auto handle = VumComunications::POST(request.path, request.form);
  ASSERT_TRUE(finish(handle));

  auto received = api.requestsTo("/wsmobile/v1/user/register");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded");
  // Both sides are ordered lists of pairs, so a changed order fails as well as a changed value.
  EXPECT_EQ(received[0].form(), request.form);
  EXPECT_EQ(received[0].form().back(), std::make_pair(std::string("pp"), std::string("True")));
}

TEST_F(ComunicationsTest, BothValuesOfAPairReachTheSameHttpsAddress) {
  auto& component = *VumComunications::Instance();
  api.reply("/wsmobile/v1/catalog/privacy", {200, R"({"s":400})"});
  struct Case {
    EUrlType type;
    const char* host;
  };
  // Four kinds lead to two hosts. With or without HTTPS in its name, a kind must give the same
  // https address.
  for (Case c : {Case{EUrlType::Development, "localhost"}, Case{EUrlType::DevelopmentHTTPS, "localhost"},
                 Case{EUrlType::Production, "127.0.0.1"}, Case{EUrlType::ProductionHTTPS, "127.0.0.1"}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    component.URLType = c.type;
    EXPECT_EQ(VumComunications::currentURL(),
              "https://" + std::string(c.host) + ":" + std::to_string(api.port()) + "/wsmobile/v1");
    // Each round expects exactly one request, so those of the round before are dropped.
    api.clearRequests();
    auto handle = VumComunications::GET("/catalog/privacy");
    ASSERT_TRUE(finish(handle));
    EXPECT_FALSE(handle->failed()) << handle->error().value_or("");
    auto received = api.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/wsmobile/v1/catalog/privacy");
    // One server answers under both names, so the Host header is what shows which address the
    // client really used.
    EXPECT_EQ(received[0].header("Host"), std::string(c.host) + ":" + std::to_string(api.port()));
  }
}

// A kind without an address gives an empty URL. The POST neither throws nor hangs: its handle
// finishes as failed and nothing reaches the API server.
TEST_F(ComunicationsTest, UnknownServerKindHasNoAddressAndItsRequestsFail) {
  VumComunications::Instance()->URLType = static_cast<EUrlType>(7);
  EXPECT_EQ(VumComunications::currentURL(), "");
  auto handle = VumComunications::POST("/user/session", {{"us", "a"}});
  ASSERT_TRUE(finish(handle));
  EXPECT_TRUE(handle->failed());
  EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(ComunicationsTest, ServerThatNeverAnswersIsAbandonedOnTheFirstFramePastFiveSeconds) {
  api.reply("/wsmobile/v1/game/trophies", ScriptedReply::never());
  // Sent after a frame of 1/60 s, as from a frame task.
  auto handle = VumComunications::POST("/game/trophies", {{"game_id", "7"}, {"player_id", "12"}});
  int64_t sent = world().time().frameCount();
  // Two holders wait on the same handle; both must find it failed and empty.
  std::vector<std::string> outcomes;
  // The handle is taken by value, so each coroutine keeps its own copy while suspended. The vector
  // is taken by reference and has to outlive both tasks.
  auto waiter = [](VumComunications::RequestHandle h, std::vector<std::string>& out) -> engine::Task {
    co_await h;
    out.push_back(h->failed() && h->text().empty() ? "failure path" : "success path");
  };
  auto& caller = world().create("Caller").addComponent<Caller>();
  caller.startTask(waiter(handle, outcomes));
  caller.startTask(waiter(handle, outcomes));

  // 300 frames of 1/60 s are exactly 5 s: not more than the time-out yet.
  while (world().time().frameCount() < sent + 300) frame();
  EXPECT_FALSE(handle->isDone());
  EXPECT_TRUE(outcomes.empty());
  // Frame 301 brings the frame time to about 5.017 s, the first value above the limit.
  frame();
  EXPECT_TRUE(handle->isDone());
  EXPECT_TRUE(handle->failed());
  EXPECT_TRUE(handle->text().empty());
  // Gives the two waiting tasks a further frame in which to resume and record what they saw.
  frame();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"failure path", "failure path"}));
}

TEST_F(ComunicationsTest, AnswerWithinTheTimeOutIsLeftAloneWhileFramesKeepRunning) {
  // The server holds this answer back for one second, well inside the five that the watchdog
  // allows.
  api.reply("/wsmobile/v1/game/loadgame", {200, R"({"s":0,"game_data":"abc"})", "application/json", 1.0});
  int64_t before = world().time().frameCount();
  auto handle = VumComunications::POST("/game/loadgame", {{"player_id", "12"}, {"game_id", "7"}});
  ASSERT_TRUE(runUntil([&] { return handle->isDone(); }));
  EXPECT_FALSE(handle->failed()) << handle->error().value_or("");
  EXPECT_EQ(handle->text(), R"({"s":0,"game_data":"abc"})");
  // Paced to the wall clock, the second of waiting is dozens of frames, not a blocked loop.
  EXPECT_GT(world().time().frameCount() - before, 30);
}

TEST_F(ComunicationsTest, ServerErrorWithABodyCountsAsFailed) {
  api.reply("/wsmobile/v1/catalog/question", {500, "<html>Internal Server Error</html>", "text/html"});
  auto handle = VumComunications::GET("/catalog/question");
  ASSERT_TRUE(finish(handle));
  ASSERT_TRUE(handle->failed());
  // The error text names the status. In contrast to a request cut off by the watchdog, the body
  // that arrived is kept.
  EXPECT_NE(handle->error()->find("500"), std::string::npos);
  // A caller that ignores the error text gets the body, which is no record.
  EXPECT_EQ(handle->text(), "<html>Internal Server Error</html>");
  EXPECT_THROW(engine::json::read<VumApp::SecurityCuestionData>(handle->text()), engine::json::ReadError);
}

TEST_F(ComunicationsTest, ServerCertificateFromAnUnknownAuthorityFailsTheRequest) {
  // A second authority, unrelated to the one that signed the API server's certificate. The server
  // itself is unchanged; what varies is the file the client checks against.
  TestCertificates other;
  // An empty path makes the client use the system's store, which does not know the test authority
  // either.
  for (const std::string& caFile : {other.caFile().string(), std::string()}) {
    SCOPED_TRACE(caFile.empty() ? "system store" : "other authority");
    // This is a copy, so a change to it takes effect only once it is handed back through
    // setCurrent.
    auto config = PlatformConfig::current();
    config.caFile = caFile;
    PlatformConfig::setCurrent(config);
    auto handle = VumComunications::POST("/user/session", {{"us", "a"}, {"ps", "b"}});
    ASSERT_TRUE(finish(handle));
    ASSERT_TRUE(handle->failed());
    EXPECT_NE(handle->error()->find("certificate"), std::string::npos) << *handle->error();
    EXPECT_TRUE(handle->text().empty());
  }
  // The handshake fails before any HTTP is sent, so the log-in fields never leave the client.
  EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(ComunicationsTest, ConnectivityCheckRunsExactlyOneOutcome) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool siteDown;
    std::string expected;
  };
  // A page from a portal counts as a connection because the check looks at the status and not at
  // the content. The redirect points to a port where nothing listens, so following it would turn
  // "ok" into "none".
  std::vector<Case> cases{
      {"captive portal answering 200", {200, "<html>Sign in to the hotel network</html>", "text/html"}, false, "ok"},
      {"site answering 404", {404, "missing", "text/plain"}, false, "none"},
      {"nothing listening", {}, true, "none"},
      // Not followed: the answer itself shows a working connection.
      {"site moving to https", ScriptedReply::redirect(301, "https://127.0.0.1:1/"), false, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reply and address are both set anew in each round, so no case depends on the one before it.
    site.reply("/", c.reply);
    auto config = PlatformConfig::current();
    config.siteURL = c.siteDown ? "http://127.0.0.1:1" : site.origin();
    PlatformConfig::setCurrent(config);
    EXPECT_EQ(check(), c.expected);
  }
}

TEST_F(ComunicationsTest, ALogInAnsweredWithARedirectSendsNothingElsewhere) {
  // Status 307 asks a client to repeat the same POST, body included, at the new address. Following
  // it would send the name and password to the plain HTTP site.
  api.reply("/wsmobile/v1/user/session", ScriptedReply::redirect(307, site.origin() + "/user/session"));
  auto handle = VumComunications::POST("/user/session", {{"us", "ann"}, {"ps", "secret"}});
  ASSERT_TRUE(finish(handle));
  EXPECT_EQ(handle->status(), 307);
  // No record in the reply: the caller's failure path.
  EXPECT_THROW(engine::json::read<VumApp::LoggedUserData>(handle->text()), engine::json::ReadError);
  EXPECT_EQ(api.requestsTo("/wsmobile/v1/user/session").size(), 1u);
  // The redirect target is a server of this fixture, so a followed redirect would be recorded
  // here.
  EXPECT_TRUE(site.requestsTo("/user/session").empty());
}

TEST_F(ComunicationsTest, RepliesOverTheirConfiguredCapsFailThroughTheCallersPaths) {
  auto config = PlatformConfig::current();
  // The caps come to 65536 bytes for API replies and 32768 for the probe. Two of the streams below
  // are 64 MiB, far above either, and the third is exactly 65536 bytes.
  config.maxReplyBytes = int64_t{64} * 1024;
  config.maxProbeBytes = int64_t{32} * 1024;
  PlatformConfig::setCurrent(config);
  site.reply("/", ScriptedReply::stream(size_t{64} * 1024 * 1024, false));
  api.reply("/wsmobile/v1/catalog/terms", ScriptedReply::stream(size_t{64} * 1024 * 1024, true));
  api.reply("/wsmobile/v1/catalog/question", ScriptedReply::stream(size_t{64} * 1024, false));

  // An oversized home page ends the check in its failure callback, even though the site did
  // answer.
  EXPECT_EQ(check(), "none");
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "cap of 32768 bytes (maxProbeBytes)"));
  auto over = VumComunications::GET("/catalog/terms");
  auto within = VumComunications::GET("/catalog/question");
  ASSERT_TRUE(runUntil([&] { return over->isDone() && within->isDone(); }));
  ASSERT_TRUE(over->failed());
  // Nothing of the oversized reply is handed on, so a caller cannot take a cut-off text for a
  // whole one.
  EXPECT_TRUE(over->text().empty());
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "cap of 65536 bytes (maxReplyBytes)"));
  EXPECT_FALSE(within->failed()) << within->error().value_or("");
  // The cap is inclusive: a reply of exactly 65536 bytes is accepted in full.
  EXPECT_EQ(within->text().size(), 64u * 1024);
}

TEST_F(ComunicationsTest, ProbeHasNoWatchdog) {
  // Far more than 5 s of frame time pass while the site takes half a second of real time.
  site.reply("/", {200, "slow home", "text/html", 0.5});
  int64_t before = world().time().timeNanoseconds();
  // Unpaced, the world runs frames as fast as it can, so the half second of waiting covers many
  // seconds of frame time. The next check demands more than 6 s, beyond the 5 s at which a request
  // would be abandoned.
  EXPECT_EQ(check(false), "ok");
  EXPECT_GT(world().time().timeNanoseconds() - before, int64_t(6e9));
}

TEST_F(ComunicationsTest, BlackHoledNetworkEndsTheProbeInTheNoConnectionCallback) {
  // The HTTP layer's own limits end the probe, which has no watchdog; shortened here from 10 s
  // to connect and 30 s in all.
  struct Case {
    const char* name;
    double connect;
    double total;
    bool siteHangs;
  };
  // One limit is short in each case and the other is too long to matter within the 10 seconds of
  // runUntil. The first case can thus end through the connect limit alone, the second through the
  // total limit.
  for (Case c : {Case{"connection never answered", 0.3, 30, false}, Case{"site never answers", 10, 0.3, true}}) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so its port is held until the end of the round that uses it.
    testing_support::BlackHole hole;
    site.reply("/", c.siteHangs ? ScriptedReply::never() : ScriptedReply{200, "home", "text/html"});
    auto config = PlatformConfig::current();
    config.siteURL = c.siteHangs ? site.origin() : "http://127.0.0.1:" + std::to_string(hole.port());
    PlatformConfig::setCurrent(config);
    auto limits = engine::net::HttpClient::settings();
    limits.connectTimeoutSeconds = c.connect;
    limits.totalTimeoutSeconds = c.total;
    engine::net::HttpClient::configure(limits);
    EXPECT_EQ(check(), "none");
  }
}

TEST_F(ComunicationsTest, ProbeWritesItsLinesWhenThePlatformDebugs) {
  auto& platform = world().create("Platform").addComponent<VumApp>();
  // Even as a disabled component it supplies the debug flag that the check reads.
  platform.setEnabled(false);
  platform.debug = true;
  EXPECT_EQ(check(), "ok");
  EXPECT_TRUE(log().contains(engine::LogLevel::Info, "Checking Internet connection..."));
  EXPECT_TRUE(log().contains(engine::LogLevel::Info, "Internet connection found!"));

  auto config = PlatformConfig::current();
  config.siteURL = "http://127.0.0.1:1";
  PlatformConfig::setCurrent(config);
  EXPECT_EQ(check(), "none");
  // The cause of the failure follows this prefix and is left out of the comparison.
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Internet connection error: "));
}

TEST_F(ComunicationsTest, RequestsAndTheirWatchdogsSurviveSceneLoads) {
  world().registerScene(1, [](engine::World& w) { w.create("Level"); });
  auto* component = VumComunications::Instance();
  // Set by hand to a recognisable value: if the scene load replaced the component, the new one
  // would start from the configuration instead.
  component->URLType = EUrlType::ProductionHTTPS;
  api.reply("/wsmobile/v1/game/reportsessions", {200, R"({"s":1000})", "application/json", 0.3});
  api.reply("/wsmobile/v1/game/trophies", ScriptedReply::never());
  // The answer takes 0.3 s, so the scene is loaded while both requests are still under way.
  auto answered = VumComunications::POST("/game/reportsessions", {{"game_sessions", R"({"game_sessions":[]})"}});
  auto hanging = VumComunications::POST("/game/trophies", {{"game_id", "7"}, {"player_id", "12"}});
  world().loadScene(1);
  frame();

  EXPECT_EQ(VumComunications::Instance(), component);
  EXPECT_EQ(component->URLType, EUrlType::ProductionHTTPS);
  ASSERT_TRUE(finish(answered));
  EXPECT_FALSE(answered->failed()) << answered->error().value_or("");
  EXPECT_EQ(answered->text(), R"({"s":1000})");
  // The server never answers this one, so its own watchdog must end it after the load. If that
  // were lost with the old scene, finish would give up after 10 real seconds and return false.
  ASSERT_TRUE(finish(hanging));
  EXPECT_TRUE(hanging->failed());
}

TEST_F(ComunicationsTest, InstanceMadeOnDemandUsesTheConfiguredServer) {
  auto config = PlatformConfig::current();
  // The kind has to be configured before Instance() is called, since the component takes it over
  // when it is made.
  config.URLType = EUrlType::Production;
  PlatformConfig::setCurrent(config);
  EXPECT_EQ(VumComunications::Instance()->URLType, EUrlType::Production);
  EXPECT_EQ(VumComunications::currentURL(), config.productionURL);
}

}  // namespace
