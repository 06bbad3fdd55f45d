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
const std::string kRegister = "Platform/Canvas/RegisterPanel/PanelRegisterPanel/";
const std::string kRecovery = "Platform/Canvas/PasswordResetPanel/PanelPasswordResetPanel/";
const std::string kLogin = "Platform/Canvas/LoginPanel/PanelLoginPanel/";

bool has(const std::string& dump, const std::string& text) { return dump.find(text) != std::string::npos; }

// The start-up goes online against a scripted API (no update, two offered questions) and a site
// that answers the connectivity probe, so it stops at the log-in panel. The run is paced, so the
// replies arrive in game time as they would for a person.
TEST(AccountPanels, RegistrationFromTheLogInPanelEnablesItsButtonOnceFilledAndRecoveryGoesBackToLogIn) {
  TestCertificates certificates;
  TestServer api(certificates);
  TestServer site;
  site.reply("/", {200, "ok", "text/plain"});
  api.reply(kApi + "/game/validate_version", {200, R"({"s":0,"m":"No hay version nueva","version":null})"});
  api.reply(kApi + "/catalog/question", {200, R"({"s":400,"m":"CATALOG_OK","cat_question":[)"
                                              R"({"id":"1","question":"a","status":"1"},)"
                                              R"({"id":"2","question":"b","status":"1"}]})"});
  const std::string base = api.origin() + kApi;
  const std::string script = "wait 6\n"                                                 // 1
                             "dump Platform/Canvas/LoginPanel\n"                        // 2
                             "click " + kLogin + "RegisterButton\n"                     // 3
                             "wait 1.2\n"                                               // 4
                             "dump Platform/Canvas/RegisterPanel\n"                     // 5
                             "type " + kRegister + "UserName ana\n"                     // 6
                             "key Return\n"                                             // 7
                             "type " + kRegister + "Password s3cret-Pw\n"               // 8
                             "key Return\n"                                             // 9
                             "type " + kRegister + "ConfirmPassword s3cret-Pw\n"        // 10
                             "key Return\n"                                             // 11
                             "type " + kRegister + "Age 7\n"                            // 12
                             "key Return\n"                                             // 13
                             "type " + kRegister + "Answer Luna\n"                      // 14
                             "key Return\n"                                             // 15
                             "select " + kRegister + "Question 1\n"                     // 16
                             "select " + kRegister + "Gender 1\n"                       // 17
                             "dump " + kRegister + "RegisterButton " + kRegister + "Question\n"  // 18
                             "toggle " + kRegister + "Privacy on\n"                     // 19
                             "dump " + kRegister + "RegisterButton\n"                   // 20
                             "click " + kRegister + "CloseButton\n"                     // 21
                             "wait 1.2\n"                                               // 22
                             "dump Platform/Canvas/LoginPanel Platform/Canvas/RegisterPanel\n"  // 23
                             "click " + kLogin + "RecoverButton\n"                      // 24
                             "wait 1.2\n"                                               // 25
                             "dump " + kRecovery + "FindButton\n"                       // 26
                             "type " + kRecovery + "UserName sol\n"                     // 27
                             "dump " + kRecovery + "FindButton\n"                       // 28
                             "click " + kRecovery + "CloseButton\n"                     // 29
                             "wait 1.2\n"                                               // 30
                             "dump Platform/Canvas/LoginPanel Platform/Canvas/PasswordResetPanel\n"  // 31
                             "quit\n";
  AppRunner app;
  // The runner's own arguments come first; these later ones replace its unreachable site and
  // its unpaced clock.
  std::string file = (app.temp / "script.txt").string();
  engine::StaticState::resetAll();
  std::ofstream(file) << script;
  std::vector<std::string> args{"--headless",       "--script",        file,
                                "--data",           (app.temp / "data").string(),
                                "--resources",      app.resources.string(),
                                "--active-session", (app.temp / "active-session").string(),
                                "--site-url",       site.origin(),
                                "--development-url", base,
                                "--production-url", base,
                                "--ca-file",        certificates.caFile().string()};
  std::ostringstream out, err;
  apptest::Run r;
  r.code = app::runApp(args, out, err, nullptr);
  r.out = out.str();
  r.err = err.str();
  engine::StaticState::resetAll();

  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.dumpAfter(2), "LoginPanel.shown=true")) << r.dumpAfter(2);
  EXPECT_TRUE(has(r.dumpAfter(5), "activeSelf=true")) << r.dumpAfter(5);
  EXPECT_TRUE(has(r.dumpAfter(18), "Button.interactable=false")) << "the policy is not accepted yet\n"
                                                                  << r.dumpAfter(18);
  EXPECT_TRUE(has(r.dumpAfter(18), "Dropdown.value=1")) << r.dumpAfter(18);
  EXPECT_TRUE(has(r.dumpAfter(20), "Button.interactable=true")) << r.dumpAfter(20);
  EXPECT_TRUE(has(r.dumpAfter(23), "LoginPanel.shown=true")) << r.dumpAfter(23);
  EXPECT_TRUE(has(r.dumpAfter(26), "Button.interactable=false")) << "no user name yet\n" << r.dumpAfter(26);
  EXPECT_TRUE(has(r.dumpAfter(28), "Button.interactable=true")) << r.dumpAfter(28);
  EXPECT_TRUE(has(r.dumpAfter(31), "LoginPanel.shown=true")) << r.dumpAfter(31);
  EXPECT_FALSE(has(r.out, "FAILED"));
}

}  // namespace
