// The app under failure: a server that fails the sessions report in every way a network does, an
// app killed while it rewrites a large sessions cache, a data folder it cannot write, and a server
// that does not know the app's token.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tests/e2e/E2eHarness.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

using e2e::Installation;
using testing_support::ScriptedReply;
using testing_support::TestCertificates;
using testing_support::TestServer;

namespace {

const std::string kApi = "/wsmobile/v1";

std::string sessionJson(int i) {
  return R"({"player_id":"0","game_id":1,"game_info":[],"game_data":null,"date_start":"2026-01-01 10:)" +
         std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ":00\",\"date_end\":\"2026-01-01 11:00:00\"," +
         "\"user_agent\":\"e2e seed " + std::to_string(i) + "\"}";
}

// A sessions cache file of the default player with n sessions.
std::string sessionsFile(int n) {
  std::string text = "{\"game_sessions\":[";
  for (int i = 0; i < n; ++i) text += (i ? "," : "") + sessionJson(i);
  return text + "]}";
}

// Sessions in a cache file, or -1 when the file is not a readable cache.
long sessionsIn(const e2e::fs::path& file) {
  try {
    auto j = nlohmann::json::parse(e2e::readAll(file));
    return static_cast<long>(j.at("game_sessions").size());
  } catch (const std::exception&) {
    return -1;
  }
}

// The active session of player 7, as the maker's apps keep it on the device.
const char* kActiveSession =
    R"({"playerData":{"id":"7","username":"kid7","password":"","avatar":"1","edad":"6","status":"1"},)"
    R"("date_lastLogin":"2026-01-01 09:00:00"})";

// A scripted server that lets the start-up go online with player 7 confirmed from the active
// session, so the default player's sessions are claimed and flushed to its report path.
void scriptStartUp(TestServer& server) {
  server.reply(kApi + "/game/validate_version", {200, R"({"s":0,"m":"No hay version nueva","version":null})"});
  server.reply(kApi + "/game/trophies", {200, R"({"s":700,"m":"","trophies":0})"});
  server.reply(kApi + "/game/loadgame", {200, R"({"s":0,"m":"","game_data":null,"date_end":null})"});
}

// The public site that answers the connectivity probe (plain HTTP), beside the scripted API.
struct Site {
  Site() { server.reply("/", {200, "ok", "text/plain"}); }
  TestServer server;
};

std::vector<std::string> pointedAt(const TestServer& api, const Site& site, const TestCertificates& certificates) {
  std::string base = api.origin() + kApi;
  return {"--site-url", site.server.origin(), "--development-url",           base, "--production-url",
          base,         "--ca-file",          certificates.caFile().string()};
}

const char* kConfirmActiveSession =
    "wait 6\n"
    "click Platform/Canvas/ActiveSessionPanel/PanelActiveSessionPanel/ConfirmButton\n"
    "wait 9\n"
    "quit\n";

struct ReportFault {
  const char* name;
  ScriptedReply reply;
  bool stopServer;  // the server goes away while the report is held
};

void PrintTo(const ReportFault& fault, std::ostream* os) { *os << fault.name; }

class ReportFaults : public testing::TestWithParam<ReportFault> {};

TEST_P(ReportFaults, KeepEverySessionForTheNextFlush) {
  const ReportFault& fault = GetParam();
  TestCertificates certificates;
  Site site;
  auto server = std::make_unique<TestServer>(certificates);
  scriptStartUp(*server);
  server->reply(kApi + "/game/reportsessions", fault.reply);
  Installation app;
  e2e::fs::create_directories(app.data());
  e2e::writeAll(app.file("sessionsCache_0.db"), sessionsFile(3));
  e2e::writeAll(app.activeSession(), kActiveSession);

  e2e::Process run = app.start(kConfirmActiveSession, pointedAt(*server, site, certificates));
  if (fault.stopServer) {
    for (int i = 0; i < 1500 && server->requestsTo(kApi + "/game/reportsessions").empty(); ++i) run.wait(0.01);
    ASSERT_FALSE(server->requestsTo(kApi + "/game/reportsessions").empty()) << run.output();
    server.reset();
  }
  auto code = run.wait(60);
  std::string out = run.output();
  ASSERT_EQ(code, 0) << out;
  ++e2e::Tally::get().faultsInjected;
  if (server) {
    ASSERT_FALSE(server->requestsTo(kApi + "/game/reportsessions").empty()) << "a report was sent\n" << out;
  }
  EXPECT_FALSE(e2e::fs::exists(app.file("sessionsCache_0.db"))) << "claimed into player 7's cache";
  EXPECT_EQ(sessionsIn(app.file("sessionsCache_7.db")), 3) << "nothing confirmed, nothing dropped\n" << out;

  // The next start with a server that confirms reports the same sessions and empties the cache.
  TestServer healthy(certificates);
  scriptStartUp(healthy);
  healthy.reply(kApi + "/game/reportsessions",
                {200, R"({"s":1000,"m":"","processed":3,"noprocessed":0,"trophies":0})"});
  auto again = app.run(kConfirmActiveSession, pointedAt(healthy, site, certificates));
  ASSERT_EQ(again.code, 0) << again.out;
  auto reports = healthy.requestsTo(kApi + "/game/reportsessions");
  ASSERT_FALSE(reports.empty()) << again.out;
  std::string sent;
  for (auto& [name, value] : reports.front().form())
    if (name == "game_sessions") sent = value;
  EXPECT_EQ(e2e::countOf(sent, "\"player_id\":\"7\""), 3u) << sent;
  EXPECT_FALSE(e2e::fs::exists(app.file("sessionsCache_7.db"))) << again.out;
}

ScriptedReply status500() { return {500, R"({"error":"internal"})"}; }
ScriptedReply truncated() { return {200, R"({"s":1000,"m":"","proce)"}; }
ScriptedReply notJson() { return {200, "<html><body>Bad gateway</body></html>", "text/html"}; }
ScriptedReply slowerThanTheWatchdog() {
  ScriptedReply r{200, R"({"s":1000,"m":"","processed":3,"noprocessed":0,"trophies":0})"};
  r.delaySeconds = 7;
  return r;
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, ReportFaults,
                         testing::Values(ReportFault{"Status500", status500(), false},
                                         ReportFault{"TruncatedBody", truncated(), false},
                                         ReportFault{"NotJson", notJson(), false},
                                         ReportFault{"SlowerThanTheWatchdog", slowerThanTheWatchdog(), false},
                                         ReportFault{"ServerStoppedDuringTheReport", ScriptedReply::never(), true}),
                         [](const testing::TestParamInfo<ReportFault>& info) { return std::string(info.param.name); });

// Killed at random moments while each pause rewrites a cache of a few megabytes: the file is
// always a whole cache (the old or the new one), never fewer sessions than the app had stored
// when it was killed, and the next start reads it.
TEST(EndToEnd, KilledWhileWritingALargeSessionsCacheLeavesTheOldOrTheNewFile) {
  Installation app;
  e2e::fs::create_directories(app.data());
  const int seeded = 8000;  // about 1.6 MB; with what the rounds add it stays below the cache's bound
  e2e::writeAll(app.file("sessionsCache_0.db"), sessionsFile(seeded));
  std::string script = "wait 6\n";
  for (int i = 0; i < 1500; ++i) script += "pause\nresume\nframes 1\n";
  script += "quit\n";

  std::mt19937 random(std::random_device{}());
  long inFile = seeded;
  const int rounds = 6;
  for (int round = 0; round < rounds; ++round) {
    e2e::Process run = app.start(script, Installation::offline(), true);
    // Until the start-up is over, then somewhere among the rewrites.
    for (int i = 0; i < 3000 && e2e::countOf(run.output(), "Session started") < 2; ++i) run.wait(0.01);
    run.wait(std::uniform_real_distribution<double>(0.0, 1.5)(random));
    std::string printed = run.output();
    run.signal(SIGKILL);
    // On a fast disk a round may reach its end before the kill; its file is checked the same way.
    auto code = run.wait(10);
    ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << "round " << round << ": " << code.value_or(-1);
    // Every resume after the first start follows a pause whose session was written.
    long acknowledged = static_cast<long>(e2e::countOf(printed, "Session started")) - 1;
    long now = sessionsIn(app.file("sessionsCache_0.db"));
    ASSERT_GE(now, inFile + acknowledged) << "round " << round << ": the file is whole and holds every stored session";
    inFile = now;
    if (code == 128 + SIGKILL) ++e2e::Tally::get().killsSurvived;
  }
  // What the kills left of their writes: hidden temporary files, which the next start removes once
  // they are a minute old (aged here rather than waited for).
  std::size_t leftovers = 0;
  for (const auto& entry : e2e::fs::directory_iterator(app.data())) {
    if (entry.path().filename().string().find(".tmp-") == std::string::npos) continue;
    e2e::fs::last_write_time(entry.path(), e2e::fs::file_time_type::clock::now() - std::chrono::minutes(2));
    ++leftovers;
  }
  auto restart =
      app.run("wait 6\nexpect-log initialized in offline mode\npause\nquit\n", Installation::offline(), true);
  ASSERT_EQ(restart.code, 0) << restart.out;
  EXPECT_TRUE(restart.has("Sessions cache found with: " + std::to_string(inFile) + " sessions")) << restart.out;
  EXPECT_EQ(sessionsIn(app.file("sessionsCache_0.db")), inFile + 1);
  if (leftovers > 0) {
    EXPECT_TRUE(restart.has("Removed " + std::to_string(leftovers) + " temporary files of interrupted writes"))
        << restart.out;
  }
  for (const auto& entry : e2e::fs::directory_iterator(app.data()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A sessions cache and a game save the app finds but cannot read (one has a folder in its place,
// the other is not the record) are moved aside under dated names, and new ones are started.
TEST(EndToEnd, UnreadableCacheAndSaveAreMovedAsideNotWrittenOver) {
  Installation app;
  e2e::fs::create_directories(app.data() / "sessionsCache_0.db");
  e2e::writeAll(app.data() / "sessionsCache_0.db" / "sessions.json", sessionsFile(2));
  const std::string save = R"({"s":0,"m":"","game_data":{"not":"a text"},"date_end":"2026-01-01 11:00:00"})";
  e2e::writeAll(app.file("gameSave_0.db"), save);
  auto r = app.run(
      "wait 6\n"
      "expect-log initialized in offline mode\n"
      "pause\n"
      "resume\n"
      "click Menu/SequencerButton\n"
      "wait 1\n"
      "quit\n",
      Installation::offline(), true);
  ++e2e::Tally::get().faultsInjected;
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(e2e::countOf(r.out, "; moved it aside to "), 2u) << r.out;
  e2e::fs::path sessionsAside, saveAside;
  for (const auto& entry : e2e::fs::directory_iterator(app.data())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("sessionsCache_0.db.unreadable-", 0) == 0) sessionsAside = entry.path();
    if (name.rfind("gameSave_0.db.unreadable-", 0) == 0) saveAside = entry.path();
  }
  ASSERT_FALSE(sessionsAside.empty()) << r.out;
  ASSERT_FALSE(saveAside.empty()) << r.out;
  EXPECT_EQ(e2e::readAll(sessionsAside / "sessions.json"), sessionsFile(2));
  EXPECT_EQ(e2e::readAll(saveAside), save);
  EXPECT_EQ(sessionsIn(app.file("sessionsCache_0.db")), 1) << "a new cache with the session played";
}

// A data folder that fills up: every write beyond 200 kB fails (RLIMIT_FSIZE, with SIGXFSZ
// ignored so the write fails with EFBIG instead of killing the app). The app plays on, says why,
// and the cache it could not replace stays as it was.
TEST(EndToEnd, FullDataFolderKeepsTheOldCacheAndPlaysOn) {
  Installation app;
  e2e::fs::create_directories(app.data());
  const std::string seeded = sessionsFile(1500);  // about 300 kB
  e2e::writeAll(app.file("sessionsCache_0.db"), seeded);
  e2e::Limits limits;
  limits.fileSizeBytes = 200 * 1024;
  auto r = app.run(
      "wait 6\n"
      "expect-log initialized in offline mode\n"
      "click Menu/SoundObjectsButton\n"
      "wait 0.5\n"
      "pause\n"
      "resume\n"
      "click SoundObjects/Drum\n"
      "wait 0.5\n"
      "quit\n",
      Installation::offline(), true, limits);
  ++e2e::Tally::get().faultsInjected;
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(r.has("Could not write")) << r.out;
  EXPECT_EQ(e2e::readAll(app.file("sessionsCache_0.db")), seeded) << "the old file is untouched";
  for (const auto& entry : e2e::fs::directory_iterator(app.data()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
        << "a failed write leaves no temporary file";
}

// A data folder that cannot be made (its parent is a file): the app still starts offline and
// plays, and says what it could not write.
TEST(EndToEnd, DataFolderThatCannotBeCreatedStillPlays) {
  Installation app;
  e2e::fs::create_directories(app.data());
  e2e::writeAll(app.data() / "not-a-folder", "x");
  auto args = Installation::offline();
  args.insert(args.end(), {"--data", (app.data() / "not-a-folder" / "data").string()});
  auto r = app.run(
      "wait 6\n"
      "expect-log initialized in offline mode\n"
      "pause\n"
      "resume\n"
      "click Menu/SequencerButton\n"
      "wait 0.5\n"
      "quit\n",
      args, true);
  ++e2e::Tally::get().faultsInjected;
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(r.has("Could not write")) << r.out;
}

// A server made with another app token answers every request 401: the app says so in one line,
// however many requests are refused, beside the lines of the operations themselves.
TEST(EndToEnd, AServerThatRefusesTheAppsTokenIsNamedOnceInTheLog) {
  e2e::LocalServer server;
  Installation app;
  auto args = server.appOptions();
  args.insert(args.end(), {"--app-token", "0123456789abcdef0123456789abcdef01234567"});
  auto r = app.run(e2e::logIn("demo", "demo-play-1") + "quit\n", args);
  ++e2e::Tally::get().faultsInjected;
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_GE(e2e::countOf(server.log(), " 401 "), 2u) << "the version check and the log-in were refused\n"
                                                     << server.log();
  EXPECT_EQ(e2e::countOf(r.out, "The platform server refused the app's token"), 1u) << r.out;
  EXPECT_TRUE(r.has("Error request version update")) << r.out;
  EXPECT_TRUE(r.has("initialized in online mode")) << r.out;
}

}  // namespace
