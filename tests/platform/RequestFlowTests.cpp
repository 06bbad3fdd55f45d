/*
 * Runs the manager's operations against a scripted server and checks what reaches it. One list
 * pairs each operation with its row of the endpoint table, and the first test sends them one by
 * one, comparing method, path and field names with that row. The second sends several requests
 * that are all refused with 401 and checks that the refusal is logged once while each callback
 * still gets its answer. Replies are set before the call, and the tests then run the application
 * until the answers or requests have arrived.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/VumApp.h"
#include "platform/VumEndpoints.h"
#include "tests/platform/SaveNetworkFixture.h"

namespace {

using namespace platform_saves_testing;
namespace Endpoints = Qerto::Framework::Managers::VumEndpoints;

class RequestFlow : public SaveNetworkTest {
 protected:
  // The requests that reached the API (not the site's root the probe fetches).
  std::vector<testing_support::RecordedRequest> apiRequests() const {
    std::vector<testing_support::RecordedRequest> out;
    // The probe's requests come at times a test does not control, so counting them would make the
    // totals below unreliable.
    for (auto& r : server.requests())
      if (r.path.starts_with(std::string(Endpoints::API_PATH))) out.push_back(r);
    return out;
  }
};

// Every operation of the manager, each with the row of the endpoint table it must send.
struct Operation {
  // Points into the table itself, so the address identifies the row and can be collected in a set.
  const Endpoints::Endpoint* endpoint;
  // Has its variable parts filled in, such as the 5 in "/appinfo/5/summary".
  std::string path;  // below the API path
  std::function<void(VumApp&)> call;
};

// The callbacks are null because only the request matters here. A new endpoint needs an entry in
// this list, or the coverage check fails.
std::vector<Operation> allOperations() {
  return {
      {&Endpoints::USER_LOGIN, "/user/session", [](VumApp& a) { a.UserLogin("ann", "pw", nullptr); }},
      {&Endpoints::DELETE_USER, "/user/delete", [](VumApp& a) { a.DeleteUser("ann", "pw", nullptr); }},
      {&Endpoints::USER_REGISTRATION, "/user/register",
       [](VumApp& a) { a.UserRegistration("ann", "pa", "pa", 1, "Rex", 2, "7", true, nullptr); }},
      {&Endpoints::PASSWORD_RESET_START, "/user/recover/begin",
       [](VumApp& a) { a.PasswordResetStart("ann", nullptr); }},
      {&Endpoints::PASSWORD_RESET_END_METHOD1, "/user/recover/end",
       [](VumApp& a) { a.PasswordResetEndMethod1("ann", 2, "Rex", nullptr); }},
      {&Endpoints::PASSWORD_RESET_END_METHOD2, "/user/recover/end",
       [](VumApp& a) { a.PasswordResetEndMethod2("ann", "4", "9", "12", nullptr); }},
      {&Endpoints::PASSWORD_RESET, "/user/reset", [](VumApp& a) { a.PasswordReset("42", "n1", "n1", nullptr); }},
      {&Endpoints::GET_SECURITY_QUESTIONS, "/catalog/question", [](VumApp& a) { a.GetSecurityQuestions(nullptr); }},
      {&Endpoints::GET_TERMS, "/catalog/terms", [](VumApp& a) { a.GetTerms(nullptr); }},
      {&Endpoints::GET_PRIVACY_POLICY, "/catalog/privacy", [](VumApp& a) { a.GetPrivacyPolicy(nullptr); }},
      {&Endpoints::GET_APP_INFO, "/appinfo/5/summary", [](VumApp& a) { a.GetAppInfo(5, nullptr); }},
      {&Endpoints::RECOMMENDATIONS, "/game/recomendations", [](VumApp& a) { a.GetGameRecommendationsOnline(); }},
      {&Endpoints::TROPHIES, "/game/trophies", [](VumApp& a) { a.getTrophies(); }},
      {&Endpoints::VALIDATE_VERSION, "/game/validate_version", [](VumApp& a) { a.GameVersionUpdate(nullptr); }},
      {&Endpoints::LOAD_GAME, "/game/loadgame",
       [](VumApp&) {
         // Loading a game asks the server only for a player who is not the default one and while
         // the internet flag is set. Without these two lines it would answer from the local save
         // and send nothing.
         VumApp::SetPlayerData(std::make_shared<VumApp::PlayerData>("42", "Ann"));
         VumApp::internetAvailable = true;
         VumApp::LoadGameData(nullptr);
       }},
      {&Endpoints::REPORT_SESSIONS, "/game/reportsessions",
       [](VumApp& a) { a.ReportSessions(R"({"game_sessions":[]})", nullptr, 0); }},
  };
}

// Names only, in the order sent, since the table lists the fields of an endpoint but not their
// values.
std::vector<std::string> fieldNames(const testing_support::RecordedRequest& request) {
  std::vector<std::string> names;
  for (auto& [name, value] : request.form()) names.push_back(name);
  return names;
}

TEST_F(RequestFlow, EachOperationSendsExactlyItsEndpointsRow) {
  // Holds each row once, so two operations that used the same row could not hide one that is
  // missing.
  std::set<const Endpoints::Endpoint*> covered;
  for (const auto& op : allOperations()) {
    SCOPED_TRACE(std::string(op.endpoint->name));
    covered.insert(op.endpoint);
    restartOnline();  // no state from the operation before
    server.reply(API(op.path), {200, "{}"});
    op.call(platform());
    ASSERT_TRUE(runUntil([&] { return !apiRequests().empty(); }));
    // A few more frames let an unwanted second request show up before the count is taken.
    frames(3);
    auto sent = apiRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, op.endpoint->method == Endpoints::Method::GET ? "GET" : "POST");
    EXPECT_EQ(sent[0].path, API(op.path));
    // Compares the whole list, so a missing, extra or reordered field fails.
    EXPECT_EQ(fieldNames(sent[0]), std::vector<std::string>(op.endpoint->fields.begin(), op.endpoint->fields.end()));
    if (op.endpoint->method == Endpoints::Method::GET) {
      EXPECT_EQ(sent[0].body, "");
    }
  }
  EXPECT_EQ(covered.size(), Endpoints::All().size()) << "an endpoint of the table that no operation sends";
}

TEST_F(RequestFlow, ARefusedTokenIsSaidOnceWhateverTheNumberOfRequests) {
  useDebug(true);
  const char* refused = "The platform server refused the app's token";
  int versionAnswers = 0;
  int loginAnswers = 0;
  int termsAnswers = 0;
  // Set for every path, so any request made in this part is refused.
  for (const auto& op : allOperations()) server.reply(API(op.path), {401, ""});
  // Three rounds of three operations give the nine requests counted below.
  for (int round = 0; round < 3; ++round) {
    // This callback receives a plain record, not an optional, and is called after a failure as
    // well; the login callback gets none instead.
    platform().GameVersionUpdate([&](const VumApp::GameVersionUpdateData&) { ++versionAnswers; });
    platform().UserLogin("ann", "pw", [&](const std::optional<VumApp::UserLoginData>& reply) {
      EXPECT_FALSE(reply);
      ++loginAnswers;
    });
    platform().GetTerms([&](const std::optional<VumApp::TermsData>&) { ++termsAnswers; });
  }
  // The log is read only after all nine answers, or a repeated line could still be on its way.
  ASSERT_TRUE(runUntil([&] { return versionAnswers == 3 && loginAnswers == 3 && termsAnswers == 3; }));
  EXPECT_EQ(apiRequests().size(), 9u);
  // One line for nine refusals, while the version update's own error line appears for each of its
  // three failures.
  EXPECT_EQ(log().count(refused), 1u);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, refused));
  // The lines of the operations themselves stay as they are.
  EXPECT_EQ(log().count("Error request version update"), 3u);

  // A server that answers other failures says nothing of the token.
  restartOnline();
  // The restart before this also leaves the log without the earlier refusal, which the count of
  // zero below depends on.
  for (const auto& op : allOperations()) server.reply(API(op.path), {500, ""});
  platform().GameVersionUpdate([&](const VumApp::GameVersionUpdateData&) { ++versionAnswers; });
  // The counter goes on from the 3 of the first part, so 4 means that this one request was
  // answered.
  ASSERT_TRUE(runUntil([&] { return versionAnswers == 4; }));
  EXPECT_EQ(log().count(refused), 0u);
}

}  // namespace
