#include <gtest/gtest.h>

#include <string>

#include "tests/app/AppRun.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

using apptest::AppRunner;
using testing_support::TestCertificates;
using testing_support::TestServer;

namespace {

const std::string kApiPath = "/wsmobile/v1";
#define LOGIN_FIELDS "Platform/Canvas/LoginPanel/PanelLoginPanel/"

// The report that the log-in's start sends is still on its way when the play menu is laid out:
// the access icon shows it all the time, and goes when the reply is in.
TEST(AccessIcon, ShownThroughTheFirstSessionsReportAfterALogIn) {
  TestCertificates certificates;
  TestServer api(certificates);
  TestServer site;
  site.reply("/", {200, "ok", "text/plain"});
  api.reply(kApiPath + "/game/validate_version", {200, R"({"s":0,"m":"No hay version nueva","version":null})"});
  api.reply(kApiPath + "/user/session",
            {200, R"({"s":200,"m":"LOGIN_OK","player_data":{"id":"42","username":"ann"}})"});
  api.reply(kApiPath + "/game/trophies", {200, R"({"s":0,"m":"ok","trophies":0})"});
  api.reply(kApiPath + "/game/reportsessions", {200, R"({"s":1000,"m":"ok"})", "application/json", 3.0});
  const std::string base = api.origin() + kApiPath;
  // clang-format off
  const std::string script =
      "wait 6\n"                                  // 1
      "type " LOGIN_FIELDS "UserName ann\n"       // 2
      "type " LOGIN_FIELDS "Password pw-1234\n"   // 3
      "click " LOGIN_FIELDS "LoginButton\n"       // 4
      "wait 3.5\n"                                // 5
      "expect-log Scene 1 laid out\n"             // 6
      "dump Platform/Canvas/AccessIcon\n"         // 7
      "wait 1\n"                                  // 8
      "dump Platform/Canvas/AccessIcon\n"         // 9
      "wait 3\n"                                  // 10
      "expect-log Sessions report confirmed\n"    // 11
      "dump Platform/Canvas/AccessIcon\n"         // 12
      "pause\n"                                   // 13
      "resume\n"                                  // 14
      "wait 4\n"                                  // 15
      "quit\n";
  // clang-format on
  AppRunner app;
  app.siteURL = site.origin();
  app.fast = false;
  auto r = app.run(script,
                   {"--development-url", base, "--production-url", base, "--ca-file", certificates.caFile().string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_EQ(api.requestsTo(kApiPath + "/game/reportsessions").size(), 2u) << r.out;
  EXPECT_NE(r.dumpAfter(7).find("activeSelf=true"), std::string::npos) << r.dumpAfter(7);
  EXPECT_NE(r.dumpAfter(9).find("activeSelf=true"), std::string::npos) << r.dumpAfter(9);
  EXPECT_NE(r.dumpAfter(12).find("activeSelf=false"), std::string::npos) << r.dumpAfter(12);
  // The run's last line sums up: the first report carried none, the one after the pause one.
  EXPECT_NE(r.out.find("script  done: 16 of 16 steps passed, 1 sessions delivered to the platform\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
