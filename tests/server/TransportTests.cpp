#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <map>

#include "engine/json/Json.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerTransport = ServerTest;

// Every endpoint of the table refuses a request without the token or with another one, before
// looking at its form.
TEST_P(ServerTransport, EveryEndpointAnswers401WithoutTheAppToken) {
  for (const auto* endpoint : Endpoints::All()) {
    std::string path(endpoint->path);
    if (!endpoint->pathSuffix.empty()) path += "2" + std::string(endpoint->pathSuffix);
    Endpoints::FormFields form;
    for (auto field : endpoint->fields) form.emplace_back(std::string(field), "1");
    for (const char* token : {static_cast<const char*>(nullptr), "", "b1b2c3d4e5f60718293a4b5c6d7e8f9012345678"}) {
      HttpReply r = endpoint->method == Endpoints::Method::POST ? post(path, form, token) : get(path, token);
      EXPECT_EQ(r.status, 401) << path << " token " << (token ? token : "(none)");
      EXPECT_EQ(r.body, "") << path;
    }
  }
}

TEST_P(ServerTransport, UnknownPathsAndWrongMethodsAreRefused) {
  EXPECT_EQ(get("/catalog/nothing").status, 404);
  EXPECT_EQ(post("/user/sessions", {{"us", "a"}}).status, 404);
  EXPECT_EQ(get("/appinfo/abc/summary").status, 404);
  EXPECT_EQ(get("/appinfo/999/summary").status, 404);
  EXPECT_EQ(get("/user/session").status, 405);
  EXPECT_EQ(post("/catalog/terms", {{"x", "1"}}).status, 405);
  // Outside the API path nothing is served over HTTPS, token or not.
  httplib::Headers headers{{std::string(Endpoints::APP_TOKEN_HEADER), TOKEN}};
  auto r = client_->Get("/user/session", headers);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

// Every field of every row is required: without it, or empty, the operation answers with its
// refusal before anything is looked up. The recovery method field picks the row, so without it
// or empty no row matches and the refusal is that of a missing field.
TEST_P(ServerTransport, EveryFieldOfEveryRowIsRequired) {
  struct Refusals {
    int missingCode;
    const char* missingKey;
    int emptyCode;
    const char* emptyKey;
  };
  const std::map<std::string_view, Refusals> expected{
      {"UserLogin", {202, "ERROR_INCOMPLETE_URL", 203, "ERROR_NOT_ENOUGH_DATA"}},
      {"DeleteUser", {202, "ERROR_INCOMPLETE_URL", 203, "ERROR_NOT_ENOUGH_DATA"}},
      {"UserRegistration", {303, "ERROR_NOT_ENOUGH_DATA", 303, "ERROR_NOT_ENOUGH_DATA"}},
      {"PasswordResetStart", {805, "ERROR_MISSING_PARAMETERS", 802, "ERROR_MISSING_USER"}},
      {"PasswordResetEndMethod1", {805, "ERROR_MISSING_PARAMETERS", 801, "ERROR_NOT_ENOUGH_DATA"}},
      {"PasswordResetEndMethod2", {805, "ERROR_MISSING_PARAMETERS", 801, "ERROR_NOT_ENOUGH_DATA"}},
      {"PasswordReset", {901, "ERROR_MISSING_PARAMETERS", 901, "ERROR_MISSING_PARAMETERS"}},
      {"Recommendations", {701, "ERROR_INCOMPLETE_URL", 701, "ERROR_INCOMPLETE_URL"}},
      {"Trophies", {0, "ERROR_MISSING_PARAMETERS", 0, "ERROR_MISSING_PARAMETERS"}},
      {"ValidateVersion", {0, "ERROR_MISSING_PARAMETERS", 0, "ERROR_MISSING_PARAMETERS"}},
      {"LoadGame", {0, "ERROR_MISSING_PARAMETERS", 0, "ERROR_MISSING_PARAMETERS"}},
      {"ReportSessions", {1001, "ERROR_MISSING_PARAMETERS", 1001, "ERROR_MISSING_PARAMETERS"}},
  };
  std::string id = registerPlayer("fields");
  for (const auto* endpoint : Endpoints::All()) {
    if (endpoint->fields.empty()) continue;
    ASSERT_TRUE(expected.count(endpoint->name)) << endpoint->name;
    const Refusals& refusals = expected.at(endpoint->name);
    const std::string path(endpoint->path);
    EXPECT_EQ(get(path).status, 405) << path;
    auto value = [&](std::string_view field) -> std::string {
      if (field == "tq") return endpoint == &Endpoints::PASSWORD_RESET_END_METHOD1 ? "1" : "2";
      if (field == "us") return "fields";
      if (field == "player_id" || field == "pi") return id;
      return "1";
    };
    for (std::size_t f = 0; f < endpoint->fields.size(); ++f) {
      for (bool leftOut : {true, false}) {
        Endpoints::FormFields form;
        for (std::size_t i = 0; i < endpoint->fields.size(); ++i)
          if (i != f || !leftOut)
            form.emplace_back(std::string(endpoint->fields[i]), i == f ? "" : value(endpoint->fields[i]));
        HttpReply r = post(path, form);
        ASSERT_EQ(r.status, 200) << path;
        auto record = engine::json::Value::parse(r.body);
        const bool asMissing = leftOut || endpoint->fields[f] == "tq";
        const std::string what = std::string(endpoint->name) + (leftOut ? " without " : " with an empty ") +
                                 std::string(endpoint->fields[f]);
        EXPECT_EQ(record.value("s", -1), asMissing ? refusals.missingCode : refusals.emptyCode) << what;
        EXPECT_EQ(record.value("m", ""), asMissing ? refusals.missingKey : refusals.emptyKey) << what;
      }
    }
  }
}

// The refusal comes after the head, before the body: a client that writes its whole body before
// it reads sees the connection closed, or the 413 when it read in time.
TEST_P(ServerTransport, BodiesOverTheBoundAreRefusedAndTheServerGoesOn) {
  std::string big(config_.maxBodyBytes + 1, 'a');
  HttpReply r = postBody("/game/reportsessions", "game_sessions=" + big);
  EXPECT_TRUE(r.status == 413 || r.status == 0) << r.status;
  EXPECT_EQ(reply<Types::SecurityCuestionData>(Endpoints::GetSecurityQuestions()).s, 400);
}

TEST_P(ServerTransport, ProbeRootAnswersOverPlainHttpWithoutToken) {
  httplib::Client probe("127.0.0.1", server_->probePort());
  auto r = probe.Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The probe port serves nothing else, and the API is not reachable without TLS.
  auto api = probe.Get("/wsmobile/v1/catalog/terms");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 404);
}

TEST_P(ServerTransport, GeneratedCertificateIsTrustedForBothLoopbackNames) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    httplib::SSLClient c(host, server_->httpsPort());
    c.set_ca_cert_path(config_.certPath().c_str());
    c.enable_server_certificate_verification(true);
    auto r = c.Get("/wsmobile/v1/catalog/terms", {{std::string(Endpoints::APP_TOKEN_HEADER), TOKEN}});
    ASSERT_TRUE(r) << host << ": " << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
  }
  // A client that does not know the certificate refuses the connection.
  httplib::SSLClient stranger("localhost", server_->httpsPort());
  stranger.enable_server_certificate_verification(true);
  stranger.set_ca_cert_path("/nonexistent");
  EXPECT_FALSE(stranger.Get("/wsmobile/v1/catalog/terms"));
}

// Form values with "&", "=", "+", "%" and letters outside ASCII arrive as they were typed.
TEST_P(ServerTransport, FormValuesArriveIntact) {
  std::string name = "ñandú & co = 100% +1";
  registerPlayer(name, "p&s=s w%rd+ü");
  auto login = reply<Types::UserLoginData>(Endpoints::UserLogin(name, "p&s=s w%rd+ü"));
  EXPECT_EQ(login.s, 200);
  ASSERT_TRUE(login.player_data);
  EXPECT_EQ(login.player_data->username, name);
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerTransport, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
