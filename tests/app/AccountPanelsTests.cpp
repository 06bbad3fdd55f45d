/*
 * Plays one scripted visit through the whole app: from the log-in panel to registration and back,
 * then to password recovery and back. Local servers stand in for the API and the public site. The
 * script prints dumps of chosen objects on the way, and the checks read them once the run has
 * ended. dumpAfter finds a dump by the number of its script line, so adding or removing a step
 * means renumbering both the trailing comments and the checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/AppRun.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

using apptest::AppRunner;
using testing_support::TestCertificates;
using testing_support::TestServer;

namespace {

const std::string kApi = "/wsmobile/v1";
// Macros, not constants, so that the preprocessor's text joins the neighbouring string literals
// into one script. A std::string or a const char* could not be placed between literals this way.
#define LOGIN "Platform/Canvas/LoginPanel/PanelLoginPanel/"
#define REG "Platform/Canvas/RegisterPanel/PanelRegisterPanel/"
#define RECOVERY "Platform/Canvas/PasswordResetPanel/PanelPasswordResetPanel/"

// A step that never ran has the empty string as its dump. That fails a check for presence, but
// would quietly pass a check for absence.
bool has(const std::string& dump, const std::string& text) { return dump.find(text) != std::string::npos; }

// The start-up goes online against a scripted API (no update, two offered questions) and a site
// that answers the connectivity probe, so it stops at the log-in panel. The run is paced, so the
// replies arrive in game time as they would for a person.
TEST(AccountPanels, RegistrationFromTheLogInPanelEnablesItsButtonOnceFilledAndRecoveryGoesBackToLogIn) {
  // Declared first because the API server is built from it. The app gets the matching CA file on
  // its command line, so that it accepts this server's certificate.
  TestCertificates certificates;
  TestServer api(certificates);
  TestServer site;
  site.reply("/", {200, "ok", "text/plain"});
  api.reply(kApi + "/game/validate_version", {200, R"({"s":0,"m":"No hay version nueva","version":null})"});
  api.reply(kApi + "/catalog/question", {200, R"({"s":400,"m":"CATALOG_OK","cat_question":[)"
                                              R"({"id":"1","question":"a","status":"1"},)"
                                              R"({"id":"2","question":"b","status":"1"}]})"});
  // Given as both the development and the production address, so the run does not depend on which
  // of the two the configuration picks.
  const std::string base = api.origin() + kApi;
  // clang-format off
  const std::string script =
      "wait 6\n"                                       // 1
      "dump Platform/Canvas/LoginPanel\n"              // 2
      "click " LOGIN "RegisterButton\n"                // 3
      "wait 1.2\n"                                     // 4
      "dump Platform/Canvas/RegisterPanel\n"           // 5
      "type " REG "UserName ana\n"                     // 6
      "key Return\n"                                   // 7
      "type " REG "Password s3cret-Pw\n"               // 8
      "key Return\n"                                   // 9
      "type " REG "ConfirmPassword s3cret-Pw\n"        // 10
      "key Return\n"                                   // 11
      "type " REG "Age 7\n"                            // 12
      "key Return\n"                                   // 13
      "type " REG "Answer Luna\n"                      // 14
      "key Return\n"                                   // 15
      "select " REG "Question 1\n"                     // 16
      "select " REG "Gender 1\n"                       // 17
      "dump " REG "RegisterButton " REG "Question\n"   // 18
      "toggle " REG "Privacy on\n"                     // 19
      "dump " REG "RegisterButton\n"                   // 20
      "click " REG "CloseButton\n"                     // 21
      "wait 1.2\n"                                     // 22
      "dump Platform/Canvas/LoginPanel\n"              // 23
      "click " LOGIN "RecoverButton\n"                 // 24
      "wait 1.2\n"                                     // 25
      "dump " RECOVERY "FindButton\n"                  // 26
      "type " RECOVERY "UserName sol\n"                // 27
      "dump " RECOVERY "FindButton\n"                  // 28
      "click " RECOVERY "CloseButton\n"                // 29
      "wait 1.2\n"                                     // 30
      "dump Platform/Canvas/LoginPanel\n"              // 31
      "quit\n";
  // clang-format on
  AppRunner app;
  // Replaces the runner's default address, which refuses connections and would leave the start-up
  // offline.
  app.siteURL = site.origin();
  app.fast = false;
  auto r = app.run(script,
                   {"--development-url", base, "--production-url", base, "--ca-file", certificates.caFile().string()});

  // Fatal, since the dumps below mean little after a failed run; the message carries all that the
  // app printed.
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.dumpAfter(2), "LoginPanel.shown=true")) << r.dumpAfter(2);
  EXPECT_TRUE(has(r.dumpAfter(5), "activeSelf=true")) << r.dumpAfter(5);
  EXPECT_TRUE(has(r.dumpAfter(18), "Button.interactable=false")) << "the policy is not accepted yet\n"
                                                                 << r.dumpAfter(18);
  EXPECT_TRUE(has(r.dumpAfter(18), "Dropdown.value=1")) << r.dumpAfter(18);
  EXPECT_TRUE(has(r.dumpAfter(20), "Button.interactable=true")) << r.dumpAfter(20);
  EXPECT_TRUE(has(r.dumpAfter(23), "LoginPanel.shown=true")) << r.dumpAfter(23);
  EXPECT_TRUE(has(r.dumpAfter(26), "Button.interactable=false")) << "no user name yet\n" << r.dumpAfter(26);
  // Between this dump and the one before it only the user name was typed, so the name alone
  // enables the search.
  EXPECT_TRUE(has(r.dumpAfter(28), "Button.interactable=true")) << r.dumpAfter(28);
  EXPECT_TRUE(has(r.dumpAfter(31), "LoginPanel.shown=true")) << r.dumpAfter(31);
  EXPECT_FALSE(has(r.out, "FAILED"));
  // The runner's echo of the steps shows a password typed as stars, and an ordinary field's text.
  EXPECT_FALSE(has(r.out, "s3cret-Pw")) << r.out;
  // Nine stars for the nine characters of s3cret-Pw. The echo of the ConfirmPassword step ends in
  // the same text, so it is the check above that covers both fields.
  EXPECT_TRUE(has(r.out, "Password *********\n")) << r.out;
  EXPECT_TRUE(has(r.out, "UserName ana\n")) << r.out;
}

}  // namespace
