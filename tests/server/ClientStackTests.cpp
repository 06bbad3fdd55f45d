/*
 * Sends the client's own request forms over HTTPS to a live test server and checks the codes and
 * fields of the replies. A test builds an endpoint request, send() turns it into a call and polls
 * until it ends, and call() parses the reply into a typed record. The HTTP client is configured
 * through static calls, so SetUp points it at the server's certificate and TearDown resets it. The
 * suite runs once per storage backend.
 */
#include <chrono>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

// The client's own HTTP layer (libcurl, certificate checked against the server's file) and its
// request forms and records, against the server: the replies the panels act on.
class ServerWithClientStack : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // GoogleTest's skip ends just the function it is in, so without this check the lines below
    // would still run after the base class skipped.
    if (IsSkipped()) return;
    engine::net::HttpSettings settings;
    settings.caFile = config_.certPath().string();
    engine::net::HttpClient::configure(settings);
  }
  void TearDown() override {
    // Empty settings replace the certificate path, so later tests in this program don't inherit
    // the path of this test's server.
    engine::net::HttpClient::configure({});
    ServerTest::TearDown();
  }

  std::shared_ptr<engine::net::HttpRequest> send(const Endpoints::Request& r, bool withToken = true) {
    std::string url =
        "https://localhost:" + std::to_string(server_->httpsPort()) + std::string(Endpoints::API_PATH) + r.path;
    engine::net::Headers headers;
    if (withToken) headers.emplace_back(std::string(Endpoints::APP_TOKEN_HEADER), TOKEN);
    // The form decides whether there is a credential; without one the header is left out rather
    // than sent empty.
    if (auto credential = credentialFor(r.form))
      headers.emplace_back(std::string(Endpoints::PLAYER_CREDENTIAL_HEADER), *credential);
    auto request = r.method == Endpoints::Method::POST ? engine::net::HttpRequest::post(url, r.form, headers)
                                                       : engine::net::HttpRequest::get(url, headers);
    // The request is driven from this thread: poll() runs about once a millisecond until the
    // request is done or 20 s have passed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
      engine::net::HttpClient::poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(request->isDone()) << r.path;
    return request;
  }

  template <class T>
  T call(const Endpoints::Request& r) {
    auto request = send(r);
    EXPECT_FALSE(request->failed()) << r.path << ": " << request->error().value_or("");
    // A reply that can't be parsed becomes a default T, so the caller's checks on its fields
    // report the problem. T must be default constructible.
    return engine::json::read<T>(request->text()).value_or(T{});
  }
};

TEST_P(ServerWithClientStack, AccountFlowsGiveThePanelsTheirCodes) {
  auto questions = call<Types::SecurityCuestionData>(Endpoints::GetSecurityQuestions());
  ASSERT_TRUE(questions.cat_question);
  auto reg =
      call<Types::UserRegistrationData>(Endpoints::UserRegistration("nico", "pw1", "pw1", "3", "Toby", "1", "6", true));
  EXPECT_EQ(reg.s, 300);
  auto login = call<Types::UserLoginData>(Endpoints::UserLogin("nico", "pw1"));
  EXPECT_EQ(login.s, 200);
  ASSERT_TRUE(login.player_data && login.player_data->id);
  const std::string id = *login.player_data->id;

  auto begin = call<Types::RecoverProcessBeginData>(Endpoints::PasswordResetStart("nico"));
  EXPECT_EQ(begin.s, 800);
  EXPECT_EQ(begin.tq, 1);
  // The pair "3" and "Toby" has to match the one given at registration.
  auto end = call<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("nico", "3", "Toby"));
  EXPECT_EQ(end.s, 800);
  EXPECT_EQ(end.player_data->id, id);
  EXPECT_EQ(call<Types::PasswordResetData>(Endpoints::PasswordReset(id, "pw2", "pw2")).s, 900);
  EXPECT_EQ(call<Types::UserLoginData>(Endpoints::UserLogin("nico", "pw2")).s, 200);

  auto deleted = call<Types::UserLoginData>(Endpoints::DeleteUser("nico", "pw2"));
  EXPECT_EQ(deleted.s, 200);
  // The same login gave 200 above, so the 203 comes from the deletion and not from a wrong
  // password.
  EXPECT_EQ(call<Types::UserLoginData>(Endpoints::UserLogin("nico", "pw2")).s, 203);
}

TEST_P(ServerWithClientStack, PlayFlowsAndCatalogs) {
  std::string id = registerPlayer("pia");
  // The batch holds one 31-minute session. The trophies, saved game and end date read below come
  // from it, so it must be reported first.
  auto report = call<Types::ReportSessionsResultData>(Endpoints::ReportSessions(
      batch({sessionJson(id, "2026-08-01 09:00:00", "2026-08-01 09:31:00", "{\"shapes\":[1,2]}")})));
  EXPECT_EQ(report.s, 1000);
  auto trophies = call<Types::TrophiesData>(Endpoints::Trophies(7, id));
  EXPECT_EQ(trophies.trophies, 3);
  auto game = call<Types::GameData>(Endpoints::LoadGame(id, 7));
  EXPECT_EQ(game.game_data, "{\"shapes\":[1,2]}");
  EXPECT_EQ(game.date_end, "2026-08-01 09:31:00");
  EXPECT_EQ(call<Types::GameVersionUpdateData>(Endpoints::ValidateVersion("android", 7, "3.1")).m,
            "No hay version nueva");
  auto recommendations = call<Types::RecommendationsOnlineData>(Endpoints::Recommendations("android", 7));
  EXPECT_EQ(recommendations.s, 700);
  EXPECT_FALSE(recommendations.list_recom->empty());
  EXPECT_EQ(call<Types::AppData>(Endpoints::GetAppInfo("2")).id, "2");
  EXPECT_EQ(call<Types::TermsData>(Endpoints::GetTerms()).s, 400);
  EXPECT_EQ(call<Types::PrivacyData>(Endpoints::GetPrivacyPolicy()).s, 400);

  // Without the token the client's request fails with the 401 it gets.
  auto refused = send(Endpoints::GetTerms(), false);
  EXPECT_TRUE(refused->failed());
  EXPECT_EQ(refused->status(), 401);
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerWithClientStack, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace server_tests
