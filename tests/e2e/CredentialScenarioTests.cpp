// The player credential end to end: sessions a stale credential cannot report stay cached and are
// delivered once a new log-in brings a fresh one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/E2eHarness.h"

namespace {

using e2e::Installation;
using e2e::LocalServer;

// Restarts the server with the credentials it hands out valid for `seconds`.
void restartWithCredentialsFor(LocalServer& server, int seconds) {
  server.stop();
  const auto settings = server.data() / "server.json";
  auto json = nlohmann::json::parse(e2e::readAll(settings));
  json["credential_seconds"] = seconds;
  e2e::writeAll(settings, json.dump(2));
  server.start();
}

size_t cachedSessions(const e2e::fs::path& file) {
  if (!e2e::fs::exists(file)) return 0;
  return nlohmann::json::parse(e2e::readAll(file)).at("game_sessions").size();
}

TEST(EndToEnd, SessionsRefusedForAStaleCredentialStayCachedAndGoOutAfterTheNextLogIn) {
  LocalServer server;
  server.admin({"add-recovery2-account", "--user", "kid7", "--answers", "101,201,301"}, "secret77\n");
  restartWithCredentialsFor(server, 1);
  Installation app;
  auto first = app.run(e2e::logIn("kid7", "secret77") + "quit\n", server.appOptions());
  ASSERT_EQ(first.code, 0) << first.out;
  const auto credentialFile = app.file("credential_1.txt");
  ASSERT_TRUE(e2e::fs::exists(credentialFile)) << first.out;
  const std::string stale = e2e::readAll(credentialFile);
  EXPECT_EQ(first.out.find(stale), std::string::npos) << "never in the app's output";

  // Long expired by now; the next credentials last.
  restartWithCredentialsFor(server, 3600);
  auto refused = app.run(
      "wait 6\n"
      "click Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/ConfirmButton\n"
      "wait 6\n"
      "click Menu/SoundObjectsButton\n"
      "wait 0.5\n"
      "click SoundObjects/Drum\n"
      "wait 1\n"
      "pause\n"
      "wait 3\n"
      "quit\n",
      server.appOptions());
  ASSERT_EQ(refused.code, 0) << refused.out;
  EXPECT_TRUE(refused.has("Player ID: 1\n")) << refused.out;
  EXPECT_FALSE(refused.has("Sessions report confirmed")) << refused.out;
  EXPECT_NE(e2e::countOf(server.log(), "POST /wsmobile/v1/game/reportsessions 403"), 0u) << server.log();
  EXPECT_TRUE(server.sessionsOf("kid7").empty());
  const size_t kept = cachedSessions(app.file("sessionsCache_1.db"));
  ASSERT_GE(kept, 1u) << refused.out;

  // Denying the stored session leads to the log-in panel.
  auto delivered = app.run(
      "wait 6\n"
      "click Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/DenyButton\n"
      "wait 2\n" +
          e2e::logInSteps("kid7", "secret77") + "wait 3\nquit\n",
      server.appOptions());
  ASSERT_EQ(delivered.code, 0) << delivered.out;
  EXPECT_TRUE(delivered.has("Sessions report confirmed")) << delivered.out;
  EXPECT_GE(server.sessionsOf("kid7").size(), kept) << delivered.out;
  EXPECT_EQ(cachedSessions(app.file("sessionsCache_1.db")), 0u);
  EXPECT_NE(e2e::readAll(credentialFile), stale);
}

}  // namespace
