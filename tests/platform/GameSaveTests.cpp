// Game saves through the platform manager: storing the game's text, and loading it from the
// server or the local save with the reconciliation by date.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/json/Json.h"
#include "platform/VumApp.h"
#include "platform/VumSaveCache.h"
#include "tests/platform/SaveCacheFixture.h"
#include "tests/platform/SaveNetworkFixture.h"

namespace {

using namespace platform_saves_testing;

// Both the address the scripted replies are set for and the one whose requests are counted, so a
// test sees only the save's own traffic.
const std::string LOAD = SaveNetworkTest::API("/game/loadgame");

class GameSave : public SaveNetworkTest {
 protected:
  // Sets up what a load decides on: a player, a running session for that player and the internet
  // flag. The flag is written directly, so a test picks the online or offline path itself. The
  // tests call this after each restart.
  void playing(const std::string& playerId, bool internet) {
    knownPlayer(playerId);
    auto s = std::make_shared<GameSessionData>(session(playerId, "2026-12-23 09:00:00"));
    VumApp::currentGameSesion = s;
    VumApp::internetAvailable = internet;
  }

  // Asks for the save; the delivered text, once the callback ran.
  void load() {
    // Clears the answer of an earlier load, so that a stale one cannot pass for this one.
    delivered.reset();
    VumApp::LoadGameData(
        VumApp::LoadGameDelegate([this](const std::optional<std::string>& text) { delivered = text; }));
  }
  bool runUntilDelivered() {
    return runUntil([this] { return delivered.has_value(); });
  }

  // The outer optional tells whether the callback ran, the inner one whether it brought a text. A
  // load that finds no save leaves a set outer value holding nullopt, which differs from a load
  // still waiting.
  std::optional<std::optional<std::string>> delivered;
};

// Local saves and server replies share the GameData form, so one helper writes both. The defaults
// for s and m are what a local save carries; the server's texts pass 1 and "found", which lets a
// file check tell which of the two was stored.
std::string saveText(const std::string& data, const std::optional<std::string>& date, int s = 0, std::string m = "") {
  GameData g(data, date);
  g.s = s;
  g.m = std::move(m);
  return engine::json::write(g);
}

TEST_F(GameSave, SaveGameDataStoresTheTextWithTheTimeOfSaving) {
  // A fixed clock makes the stored date predictable. Its one-digit 9, 5 and 7 also show the
  // padding: the expected text has 09:05:07.
  engine::device::Device::setLocalClock([] { return engine::device::LocalDateTime{2026, 12, 23, 9, 5, 7, 0}; });
  VumApp::SaveGameData("{\"shapes\":[1,2]}");
  // No player was set here, so the save goes to the file of player 0.
  EXPECT_EQ(readData("gameSave_0.db"), saveText("{\"shapes\":[1,2]}", "2026-12-23 09:05:07"));
  EXPECT_EQ(VumSaveCache::gameSaveData()->game_data, "{\"shapes\":[1,2]}");
  // The clock is shared by the whole process, so the fixed time is taken out again before other
  // tests run.
  engine::device::Device::setLocalClock({});
}

TEST_F(GameSave, AnOnlineLoadTakesTheNewerOfTheServersAndTheLocalSave) {
  struct Case {
    const char* name;
    std::optional<std::string> local;  // the local save file
    testing_support::ScriptedReply reply;
    std::optional<std::string> expect;
    std::optional<std::string> fileAfter;  // none: no file
  };
  // The local date sits between the server's dates, one second from either side: 10:00:00 is
  // older, 10:00:01 is a tie and 10:00:02 is newer.
  const std::string local = saveText("local", "2026-12-23 10:00:01");
  const std::string serverOlder = saveText("server", "2026-12-23 10:00:00", 1, "found");
  const std::string serverSame = saveText("server", "2026-12-23 10:00:01", 1, "found");
  const std::string serverNewer = saveText("server", "2026-12-23 10:00:02", 1, "found");
  // Written by hand so that the date member is missing altogether.
  const std::string serverUndated = "{\"s\":1,\"m\":\"found\",\"game_data\":\"server\"}";
  // A tie goes to the server, and so does a local date that cannot be read, even against the
  // server's oldest save. A server save without a date loses to a dated local one. When the
  // server's save wins, its text replaces an existing local file, but where there was no file none
  // is made. The 500 reply carries a newer save to show that the body of a failed request is
  // ignored.
  const Case cases[] = {
      {"the local save is newer", local, {200, serverOlder}, "local", local},
      {"both are as old", local, {200, serverSame}, "server", serverSame},
      {"the server's save is newer", local, {200, serverNewer}, "server", serverNewer},
      {"the server's save has no date", local, {200, serverUndated}, "local", local},
      {"the local date is no date", saveText("local", "soon"), {200, serverOlder}, "server", serverOlder},
      {"no local save", std::nullopt, {200, serverNewer}, "server", std::nullopt},
      {"the request fails", local, {500, serverNewer}, "local", local},
      {"the reply is unreadable", local, {200, "<html>"}, "local", local},
      {"the request fails and there is no local save", std::nullopt, {404, ""}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restartOnline();
    removeAllData();
    // Has to follow removeAllData, which would otherwise delete the prepared save.
    if (c.local) writeData("gameSave_42.db", *c.local);
    server.reply(LOAD, c.reply);
    playing("42", true);

    load();
    EXPECT_FALSE(delivered.has_value()) << "the answer waits for the server";
    EXPECT_TRUE(accessIconShown());
    ASSERT_TRUE(runUntilDelivered());

    EXPECT_EQ(*delivered, c.expect);
    EXPECT_FALSE(accessIconShown());
    EXPECT_EQ(dataExists("gameSave_42.db"), c.fileAfter.has_value());
    if (c.fileAfter) {
      EXPECT_EQ(readData("gameSave_42.db"), *c.fileAfter);
    }
    // One request per load, in the failing cases too.
    auto requests = server.requestsTo(LOAD);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form(),
              (std::vector<std::pair<std::string, std::string>>{{"player_id", "42"}, {"game_id", "7"}}));
    EXPECT_TRUE(consoleHas("Player is not default"));
    EXPECT_TRUE(consoleHas("Internet available"));
  }
}

TEST_F(GameSave, TheDefaultPlayerAndAnOfflinePlayerGetTheLocalSaveAtOnce) {
  struct Case {
    const char* name;
    const char* player;
    bool internet;
    bool localSave;
    const char* consoleLine;
  };
  // A null consoleLine means that no line is checked for that case.
  const Case cases[] = {
      {"default player online", "0", true, true, nullptr},
      {"default player without a save", "0", true, false, nullptr},
      {"known player offline", "42", false, true, "Internet not available"},
      {"known player offline without a save", "42", false, false, "Internet not available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restartOnline();
    removeAllData();
    if (c.localSave) writeData(std::string("gameSave_") + c.player + ".db", saveText("local", "2026-12-23 10:00:00"));
    // Dated after the local save, so if the server were asked by mistake its text would win and
    // the comparison below would fail.
    server.reply(LOAD, {200, saveText("server", "2027-01-01 00:00:00")});
    playing(c.player, c.internet);

    load();
    ASSERT_TRUE(delivered.has_value()) << "delivered without waiting";
    EXPECT_EQ(*delivered, c.localSave ? std::optional<std::string>("local") : std::nullopt);
    EXPECT_FALSE(accessIconShown());
    if (c.consoleLine) {
      EXPECT_TRUE(consoleHas(c.consoleLine));
    }
    // Gives a late request time to reach the server before the count of zero is taken.
    runFor(0.2);
    EXPECT_EQ(server.requestsTo(LOAD).size(), 0u);
  }
}

TEST_F(GameSave, SavingThenLoadingOfflineGivesBackTheSameText) {
  playing("42", false);
  // Holds quotes, backslashes and a non-ASCII letter, since the game's text is itself stored as a
  // string inside JSON and must survive being escaped and read back.
  const std::string text = "{\"levelProgressList\":[{\"collectedStars\":3}],\"note\":\"ñ \\\"q\\\"\"}";
  VumApp::SaveGameData(text);
  // The restart stands between saving and loading, so the player and the offline flag have to be
  // set again before the load.
  restart();
  playing("42", false);
  load();
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(*delivered, text);
}

}  // namespace
