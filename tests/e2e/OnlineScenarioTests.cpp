// The whole app against the real local platform server, each installation in a fresh data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/E2eHarness.h"

using e2e::dumpOf;
using e2e::Installation;
using e2e::LocalServer;
using e2e::logIn;

namespace {

// The start dates of the sessions in a sessions cache file.
std::vector<std::string> sessionStartsIn(const e2e::fs::path& file) {
  // A file that is missing the list, or is not JSON, makes the parse or the lookup throw, so the
  // test fails here instead of going on with an empty list.
  const auto cache = nlohmann::json::parse(e2e::readAll(file));
  std::vector<std::string> out;
  for (const auto& s : cache.at("game_sessions")) out.push_back(s.at("date_start"));
  return out;
}

// An account made with the server's admin command (three recovery answers).
void addAccount(LocalServer& server, const std::string& user, const std::string& password) {
  // The password is handed over apart from the command's arguments and ends in a newline. Call
  // this first on a fresh server: the tests that look for "Player ID: 1" need their account to be
  // the first player.
  server.admin({"add-recovery2-account", "--user", user, "--answers", "101,201,301"}, password + "\n");
}

TEST(EndToEnd, OfflineFirstStartThenOnlineRegistrationAndLogInClaimsAndReportsTheDefaultSessions) {
  Installation app;
  // The first pause stores one session and the resume begins another, which the second pause
  // stores. Quitting straight after that pause must not add a third.
  auto offline = app.run(
      "wait 6\n"
      "expect-log initialized in offline mode\n"
      "click Menu/SoundObjectsButton\n"
      "wait 0.5\n"
      "click SoundObjects/Drum\n"
      "wait 1\n"
      "key Escape\n"
      "wait 0.5\n"
      "click Menu/SequencerButton\n"
      "wait 0.5\n"
      "pause\n"
      "resume\n"
      "wait 1.5\n"
      "pause\n"
      "quit\n",
      Installation::offline());
  ASSERT_EQ(offline.code, 0) << offline.out;
  ASSERT_TRUE(e2e::fs::exists(app.file("sessionsCache_0.db"))) << offline.out;
  // Read the start dates now, because the claim in the online run removes this file. They are the
  // key by which the sessions are found again on the server.
  const auto offlineSessions = sessionStartsIn(app.file("sessionsCache_0.db"));
  EXPECT_EQ(offlineSessions.size(), 2u) << "one session per pause";

  // Online the account is made in the registration panel and logs in from the log-in panel.
  LocalServer server;
  // Registration does not log the player in, so the script needs both groups of steps in this
  // order. The log-in is what hands the default player's sessions to kid1.
  auto online = app.run(
      "wait 7\n" + e2e::registerSteps("kid1", "secret12", 2, "Luna") + e2e::logInSteps("kid1", "secret12") + "quit\n",
      server.appOptions());
  ASSERT_EQ(online.code, 0) << online.out << server.log();
  EXPECT_TRUE(online.has("Internet available, initialized in online mode")) << online.out;
  EXPECT_EQ(e2e::countOf(server.log(), "POST /wsmobile/v1/user/register 200"), 1u) << server.log();
  EXPECT_TRUE(online.has("Player ID: 1\n")) << "the new account is the server's first player\n" << online.out;

  // Each offline start must match exactly one stored session: a count of 0 means a lost session
  // and 2 a session reported twice. The total is not compared, since the online run may store
  // sessions of its own.
  auto stored = server.sessionsOf("kid1");
  for (const auto& start : offlineSessions)
    EXPECT_EQ(
        std::count_if(stored.begin(), stored.end(), [&](const auto& s) { return s.value("date_start", "") == start; }),
        1)
        << "the default player's session of " << start << " reaches the server once\n"
        << online.out;
  // The empty default turns a missing player_id into a failed comparison, not an exception.
  for (const auto& s : stored) EXPECT_EQ(s.value("player_id", ""), "1") << "stored under the player's id: " << s;
  EXPECT_EQ(server.admin({"list-sessions", "--player", "0"}), "") << "nothing under the default player";
  EXPECT_FALSE(e2e::fs::exists(app.file("sessionsCache_0.db"))) << "the claimed cache file is gone";
  EXPECT_TRUE(e2e::fs::exists(app.activeSession())) << "the log-in is kept as the active session";
}

}  // namespace

namespace {

TEST(EndToEnd, ActiveSessionIsOfferedAfterARestartAndConfirmedOnlineAndOffline) {
  LocalServer server;
  addAccount(server, "kid2", "secret22");
  Installation app;
  auto first = app.run(logIn("kid2", "secret22") + "quit\n", server.appOptions());
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_TRUE(e2e::fs::exists(app.activeSession())) << first.out;

  // The dump stands before the click so that it shows the panel while it still waits for an
  // answer.
  const std::string confirm =
      "wait 6\n"
      "dump Platform/Canvas/ActiveSessionPanel Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/UserName\n"
      "click Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/ConfirmButton\n"
      "wait 6\n"
      "quit\n";
  // Both passes use the same installation, so the active session must outlive the online
  // confirmation for the offline pass to be offered it again.
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    auto r = app.run(confirm, online ? server.appOptions() : Installation::offline());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(dumpOf(r.out, "Platform/Canvas/ActiveSessionPanel").find("activeInHierarchy=true"), std::string::npos)
        << r.out;
    EXPECT_NE(dumpOf(r.out, "Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/UserName").find("kid2"),
              std::string::npos)
        << r.out;
    // Online the confirmation goes on through the player's trophies; offline straight to play.
    EXPECT_EQ(r.has("Sending: ----> GameID: 1, playerID: 1"), online) << r.out;
    // Comparing with the flag checks both directions: the line must appear offline and must be
    // absent online.
    EXPECT_EQ(r.has("No Internet available"), !online) << r.out;
    EXPECT_TRUE(r.has("Player ID: 1\n")) << "the confirmed player plays\n" << r.out;
    EXPECT_TRUE(r.has("Scene 1 laid out")) << r.out;
  }
}

TEST(EndToEnd, SaveMadeOnOneInstallationIsLoadedOnAnother) {
  LocalServer server;
  addAccount(server, "kid3", "secret33");
  const std::string toSequencer = "click Menu/SequencerButton\nwait 1\n";
  // The pause closes the session that holds the dragged shape, and the wait gives its report time
  // to reach the server before the app quits.
  const std::string flush = "pause\nresume\nwait 3\n";

  Installation first;
  auto a = first.run(
      logIn("kid3", "secret33") + toSequencer + "drag Scroll/Sidebar/Circle 300 400\nwait 0.5\n" + flush + "quit\n",
      server.appOptions());
  ASSERT_EQ(a.code, 0) << a.out;
  // Without a session on the server the second installation would have nothing to load, so stop
  // here if the first report did not arrive.
  ASSERT_FALSE(server.sessionsOf("kid3").empty()) << a.out;

  // This installation has its own data folder, so the one shape it lays out before the Moon is
  // dragged in can come only from the server.
  Installation second;
  auto b = second.run(
      logIn("kid3", "secret33") + toSequencer + "drag Scroll/Sidebar/Moon 800 300\nwait 0.5\n" + flush + "quit\n",
      server.appOptions());
  ASSERT_EQ(b.code, 0) << b.out;
  EXPECT_TRUE(b.has("Composition laid out: 1 shapes on the timeline"))
      << "the first installation's composition is laid out\n"
      << b.out;

  // Back on the first installation its own copy is older than the server's: the server's wins.
  auto c =
      first.run("wait 6\nclick Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/ConfirmButton\nwait 6\n" +
                    toSequencer + "quit\n",
                server.appOptions());
  ASSERT_EQ(c.code, 0) << c.out;
  EXPECT_TRUE(c.has("Server version is newer")) << c.out;
  // The two shapes are the Circle from the first installation and the Moon from the second. The
  // first installation's own copy would give 1.
  EXPECT_TRUE(c.has("Composition laid out: 2 shapes on the timeline")) << c.out;
}

TEST(EndToEnd, PublishedUpdateHoldsTheStartAtTheUpdatePrompt) {
  LocalServer server;
  // The version has to be published before the app runs, because the app asks for it during
  // start-up.
  server.admin(
      {"set-version", "--game", "1", "--so", "android", "--version", "9.0", "--link", "https://store.example/vumplay"});
  Installation app;
  // Other scripts already use the panels after 6 or 7 seconds, so after 12 a start that was not
  // held would have moved on and shown it.
  auto r = app.run("wait 12\ndump Platform/Canvas/VersionUpdatePanel Platform/Canvas/LoginPanel\nquit\n",
                   server.appOptions());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(dumpOf(r.out, "Platform/Canvas/VersionUpdatePanel").find("activeInHierarchy=true"), std::string::npos)
      << r.out;
  EXPECT_EQ(dumpOf(r.out, "Platform/Canvas/LoginPanel").find("LoginPanel.shown=true"), std::string::npos) << r.out;
  // This text is common to the online and the offline start-up lines, so it rules out both.
  EXPECT_FALSE(r.has("initialized in")) << "the start is held";
}

}  // namespace
