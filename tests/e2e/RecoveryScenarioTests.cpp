// Password recovery through the app's panels against the real local server: the account's own
// answers, a new password, and the log-ins that follow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/E2eHarness.h"

using e2e::dumpOf;
using e2e::Installation;
using e2e::kLogInPanel;
using e2e::kNewPasswordPanel;
using e2e::kOneQuestionPanel;
using e2e::kRecoveryPanel;
using e2e::kThreeAnswersPanel;
using e2e::LocalServer;
using e2e::optionsOf;
using e2e::Run;

namespace {

// From the log-in panel on screen to the search for the user; the answer panel is up after it.
std::string findUser(const std::string& user) {
  return "click " + kLogInPanel + "RecoverButton\nwait 1.2\n" + "type " + kRecoveryPanel + "UserName " + user + "\n" +
         "click " + kRecoveryPanel + "FindButton\nwait 2\n";
}

// The waits after an answer is sent leave room for the server's checking of answers on a loaded
// machine (4 s were once too short on two cores with the sanitizers).

// After a right answer: the new password saved; back on the log-in panel the old password is
// tried first, then it is deleted and the new one typed.
std::string newPasswordThenLogIn(const std::string& user, const std::string& oldPassword,
                                 const std::string& newPassword) {
  std::string s = "type " + kNewPasswordPanel + "NewPassword " + newPassword + "\n" + "type " + kNewPasswordPanel +
                  "ConfirmNewPassword " + newPassword + "\n" + "click " + kNewPasswordPanel + "SaveButton\nwait 7\n";
  s += "type " + kLogInPanel + "UserName " + user + "\n" + "type " + kLogInPanel + "Password " + oldPassword + "\n" +
       "click " + kLogInPanel + "LoginButton\nwait 5\n";
  s += "click " + kLogInPanel + "Password\n";
  for (size_t i = 0; i < oldPassword.size(); ++i) s += "key Backspace\n";
  s +=
      "type " + kLogInPanel + "Password " + newPassword + "\n" + "click " + kLogInPanel + "LoginButton\nwait 7\nquit\n";
  return s;
}

// The run that answered: the password set once, the old one refused, the new one logging the
// player in; on the server one reset.
void expectNewPasswordTaken(const Run& r, LocalServer& server, const std::string& playerId) {
  ASSERT_EQ(r.code, 0) << r.out << server.log();
  EXPECT_EQ(e2e::countOf(server.log(), "POST /wsmobile/v1/user/reset 200"), 1u) << server.log();
  EXPECT_TRUE(r.has("Password reset sucessful")) << r.out;
  EXPECT_EQ(e2e::countOf(r.out, "Unsuccesfull login: ERROR_WRONG_USER_PASSWORD"), 1u) << "the old password is refused\n"
                                                                                      << r.out;
  const auto refused = r.out.find("Unsuccesfull login: ");
  const auto played = r.out.find("Player ID: " + playerId + "\n");
  ASSERT_NE(played, std::string::npos) << "the new password logs the player in\n" << r.out;
  EXPECT_LT(refused, played) << r.out;
}

TEST(EndToEnd, RecoveryByTheOwnQuestionFindsTheRealAnswerAmongDecoysAndSetsANewPassword) {
  LocalServer server;
  Installation app;
  const std::string answers = kOneQuestionPanel + "Answer";
  // The account is made in the registration panel with the pet question; the same run then looks
  // at the answers offered for it, which the server shuffles in among decoys.
  auto first = app.run("wait 7\n" + e2e::registerSteps("kid4", "secret44", 2, "Luna") + findUser("kid4") + "select " +
                           kOneQuestionPanel + "Question 2\ndump " + answers + "\nquit\n",
                       server.appOptions());
  ASSERT_EQ(first.code, 0) << first.out << server.log();
  const auto options = optionsOf(dumpOf(first.out, answers));
  ASSERT_EQ(options.size(), 4u) << first.out;
  ASSERT_EQ(std::count(options.begin(), options.end(), "Luna"), 1) << first.out;
  const std::set<std::string> decoys{"Luna", "Firulais", "Manchas", "Bolita", "Pelusa", "Rocky"};
  for (const auto& o : options) EXPECT_TRUE(decoys.count(o)) << o << " is not a pet's name";
  const auto real = std::find(options.begin(), options.end(), "Luna") - options.begin();

  // A decoy is refused and the panel goes back to the search; the real answer passes.
  auto pick = [&](long index) {
    return "select " + kOneQuestionPanel + "Question 2\nselect " + answers + " " + std::to_string(index) + "\nclick " +
           kOneQuestionPanel + "ContinueButton\n";
  };
  const std::string error = "Platform/Canvas/AlertPanel/PanelAlert/Error";
  auto second = app.run("wait 7\n" + findUser("kid4") + "select " + kOneQuestionPanel + "Question 2\ndump " + answers +
                            "\n" + pick((real + 1) % 4) + "wait 2\ndump " + error + "\nwait 3\n" + "click " +
                            kRecoveryPanel + "FindButton\nwait 2\n" + pick(real) + "wait 8\n" +
                            newPasswordThenLogIn("kid4", "secret44", "fresh-pw4"),
                        server.appOptions());
  EXPECT_EQ(optionsOf(dumpOf(second.out, answers)), options) << "the same options in the same order on every search";
  EXPECT_NE(dumpOf(second.out, error).find("activeInHierarchy=true"), std::string::npos)
      << "the decoy is refused with an error\n"
      << second.out;
  EXPECT_EQ(e2e::countOf(server.log(), "POST /wsmobile/v1/user/recover/end 200"), 2u) << server.log();
  expectNewPasswordTaken(second, server, "1");
}

TEST(EndToEnd, RecoveryByThreeAnswersSetsANewPassword) {
  LocalServer server;
  // The right choices are the second, third and fourth of the catalog's three lists.
  server.admin({"add-recovery2-account", "--user", "kid5", "--answers", "102,203,304"}, "secret55\n");
  Installation app;
  std::string answer;
  for (int k = 1; k <= 3; ++k)
    answer += "select " + kThreeAnswersPanel + "Answer" + std::to_string(k) + " " + std::to_string(k) + "\n";
  auto r = app.run("wait 7\n" + findUser("kid5") + "dump " + kThreeAnswersPanel + "Answer1" + "\n" + answer + "click " +
                       kThreeAnswersPanel + "ContinueButton\nwait 8\n" +
                       newPasswordThenLogIn("kid5", "secret55", "fresh-pw5"),
                   server.appOptions());
  EXPECT_EQ(optionsOf(dumpOf(r.out, kThreeAnswersPanel + "Answer1")),
            (std::vector<std::string>{"Red", "Blue", "Green", "Yellow"}))
      << r.out;
  EXPECT_EQ(e2e::countOf(server.log(), "POST /wsmobile/v1/user/recover/end 200"), 1u) << server.log();
  expectNewPasswordTaken(r, server, "1");
}

}  // namespace
