/*
 * Sends requests to a running server to check what a player's credential opens, when one is handed
 * out and when it stops working. The tests register players through the fixture, take their
 * credentials and send them with postWithCredential, where nullopt means that only the app token
 * goes along. Replies are reduced to an Answer, so that one comparison covers status and message
 * key. Expiry is driven by moving the fixture's now_. What the server stored is read from storage_
 * or from the database files, not from its replies.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerCredentials = ServerTest;

namespace {

// What a reply to a request about a player's data says: its status and its message key.
struct Answer {
  int status;
  std::string m;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) { return out << a.status << " " << a.m; }

// Parsing is told not to throw: a body that is not JSON gives a value that is no object, and the
// key is left empty, so the test reports a mismatch instead of ending on an exception. An absent m
// ends the same way, because body["m"] then yields null, which is no string.
Answer answerOf(const HttpReply& r) {
  auto body = nlohmann::json::parse(r.body, nullptr, false);
  return {r.status, body.is_object() && body["m"].is_string() ? body["m"].get<std::string>() : ""};
}

const Answer REFUSED{403, "ERROR_PLAYER_CREDENTIAL"};

}  // namespace

// The app token ships in every copy of the app: alone, or with another player's credential, it
// reads and reports nothing of a player's.
TEST_P(ServerCredentials, APlayersDataNeedsThatPlayersCredential) {
  std::string owner = registerPlayer("owner");
  std::string intruder = registerPlayer("intruder");
  auto own = credentialOf(owner), theirs = credentialOf(intruder);
  // Without this check a missing credential would turn the cases for another player's credential
  // into repeats of the app token alone.
  ASSERT_TRUE(own && theirs);
  // Seeds one session with a save, so that a refused reply has something it could give away and
  // the owner's row count starts at 1.
  ASSERT_EQ(reply<Types::ReportSessionsResultData>(
                Endpoints::ReportSessions(
                    batch({sessionJson(owner, "2026-05-01 10:00:00", "2026-05-01 10:20:00", "{\"secret\":1}")})))
                .processed,
            1);

  const auto report =
      Endpoints::ReportSessions(batch({sessionJson(owner, "2026-05-02 10:00:00", "2026-05-02 11:00:00")}));
  // The first session is the sender's own and the second is the owner's, so a check of the first
  // entry alone would let the batch through.
  const auto mixed =
      Endpoints::ReportSessions(batch({sessionJson(intruder, "2026-05-02 10:00:00", "2026-05-02 11:00:00"),
                                       sessionJson(owner, "2026-05-03 10:00:00", "2026-05-03 11:00:00")}));
  struct Case {
    const char* what;
    Endpoints::Request request;
    std::optional<std::string> credential;
  } cases[] = {
      {"report, app token alone", report, std::nullopt},
      {"report, another player's credential", report, theirs},
      {"report, a made-up credential", report, std::string(64, 'a')},
      {"report, an empty credential", report, std::string()},
      {"report with a session of another player", mixed, theirs},
      {"save, app token alone", Endpoints::LoadGame(owner, 7), std::nullopt},
      {"save, another player's credential", Endpoints::LoadGame(owner, 7), theirs},
      {"trophies, app token alone", Endpoints::Trophies(7, owner), std::nullopt},
      {"trophies, another player's credential", Endpoints::Trophies(7, owner), theirs},
  };
  for (const auto& c : cases) {
    auto r = postWithCredential(c.request, c.credential);
    EXPECT_EQ(answerOf(r), REFUSED) << c.what;
    // The raw body is searched, so the seeded save would be noticed in whatever field it came.
    EXPECT_EQ(r.body.find("secret"), std::string::npos) << c.what;
    if (c.request.path == Endpoints::REPORT_SESSIONS.path) {
      EXPECT_EQ(engine::json::read<Types::ReportSessionsResultData>(r.body)->s, 1001) << c.what;
    }
  }
  std::vector<vum::server::SessionRow> stored;
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(owner)); });
  EXPECT_EQ(stored.size(), 1u) << "no refused report stored anything";

  // Requests refused above now pass with the owner's credential, which shows that they were well
  // formed and that the credential made the difference.
  EXPECT_EQ(answerOf(postWithCredential(report, own)), (Answer{200, "SESSIONS_REPORTED"}));
  auto save = postWithCredential(Endpoints::LoadGame(owner, 7), own);
  EXPECT_EQ(answerOf(save), (Answer{200, "GAME_LOADED"}));
  // The session just reported is newer but brings no save, so the save seeded at the start is
  // still the one loaded.
  EXPECT_EQ(engine::json::read<Types::GameData>(save.body)->game_data, "{\"secret\":1}");
  EXPECT_EQ(answerOf(postWithCredential(Endpoints::Trophies(7, owner), own)), (Answer{200, "TROPHIES_OK"}));
}

// Every log-in, registration and passed recovery hands out a new credential; failures none. The
// server keeps none of them as text.
TEST_P(ServerCredentials, EachSuccessfulAccountReplyCarriesANewCredentialStoredOnlyAsAHash) {
  // The "3" and "Toby" given here are what the recovery below has to repeat; with "Rex" it hands
  // out no credential.
  auto registered =
      reply<Types::UserRegistrationData>(Endpoints::UserRegistration("lia", "pw", "pw", "3", "Toby", "1", "7", true));
  auto login = reply<Types::UserLoginData>(Endpoints::UserLogin("lia", "pw"));
  auto recovered = reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("lia", "3", "Toby"));
  std::vector<std::string> issued;
  for (const auto& credential : {registered.credential, login.credential, recovered.credential}) {
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->size(), 64u);
    EXPECT_EQ(credential->find_first_not_of("0123456789abcdef"), std::string::npos) << *credential;
    issued.push_back(*credential);
  }
  EXPECT_NE(issued[0], issued[1]);
  EXPECT_NE(issued[1], issued[2]);
  EXPECT_FALSE(reply<Types::UserLoginData>(Endpoints::UserLogin("lia", "wrong")).credential);
  EXPECT_FALSE(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("lia", "3", "Rex")).credential);
  EXPECT_FALSE(
      reply<Types::UserRegistrationData>(Endpoints::UserRegistration("lia", "pw", "pw", "3", "Toby", "1", "7", true))
          .credential);

  if (GetParam() != Backend::Sqlite) return;
  // The database and its log, as they are on disk while the server runs.
  std::string bytes;
  // In WAL mode a recent commit may be in the log only, so the main file alone could miss what was
  // just stored. A log that is not there adds nothing, as a stream that failed to open yields no
  // characters.
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(config_.sqlitePath().string() + suffix, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  // Empty bytes would let the searches below pass without having looked at anything.
  ASSERT_FALSE(bytes.empty());
  for (const auto& credential : issued) EXPECT_EQ(bytes.find(credential), std::string::npos);
}

// The lifetime excludes its last second: a credential issued at t passes at t + credentialSeconds
// - 1 and is refused at t + credentialSeconds. A reset sent with the recovery's credential ends
// the one from the log-in and leaves the recovery's valid.
TEST_P(ServerCredentials, CredentialsExpireAndAResetRevokesAllButTheRecoverysOwn) {
  std::string id = registerPlayer("max", "old", "Toby");
  const auto trophies = Endpoints::Trophies(7, id);
  auto first = credentialOf(id);
  now_ += config_.credentialSeconds - 1;
  EXPECT_EQ(postWithCredential(trophies, first).status, 200);
  now_ += 1;
  EXPECT_EQ(answerOf(postWithCredential(trophies, first)), REFUSED) << "expired";

  // The first credential has expired, so a log-in supplies a live one; otherwise the refusal after
  // the reset could come from age instead of the reset.
  auto login = reply<Types::UserLoginData>(Endpoints::UserLogin("max", "old")).credential;
  EXPECT_EQ(postWithCredential(trophies, login).status, 200);
  auto recovered = reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("max", "3", "Toby"));
  ASSERT_EQ(recovered.s, 800);
  ASSERT_EQ(answerOf(postWithCredential(Endpoints::PasswordReset(id, "new", "new"), recovered.credential)),
            (Answer{200, "PASSWORD_RESET_OK"}));
  EXPECT_EQ(answerOf(postWithCredential(trophies, login)), REFUSED) << "from before the reset";
  EXPECT_EQ(postWithCredential(trophies, recovered.credential).status, 200);

  // A reset without a credential revokes every one.
  ASSERT_EQ(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("max", "3", "Toby")).s, 800);
  ASSERT_EQ(answerOf(postWithCredential(Endpoints::PasswordReset(id, "newer", "newer"), std::nullopt)).status, 200);
  EXPECT_EQ(answerOf(postWithCredential(trophies, recovered.credential)), REFUSED);
}

// Serving the apps that send no credential: those requests go through as before, a wrong
// credential is still refused.
TEST_P(ServerCredentials, ClientsWithoutCredentialAreServedWhenAllowed) {
  config_.acceptClientsWithoutCredential = true;
  restartServer();
  std::string owner = registerPlayer("old-app");
  std::string intruder = registerPlayer("other");
  const auto report =
      Endpoints::ReportSessions(batch({sessionJson(owner, "2026-05-02 10:00:00", "2026-05-02 11:00:00")}));
  EXPECT_EQ(answerOf(postWithCredential(report, std::nullopt)), (Answer{200, "SESSIONS_REPORTED"}));
  EXPECT_EQ(answerOf(postWithCredential(Endpoints::Trophies(7, owner), std::nullopt)), (Answer{200, "TROPHIES_OK"}));
  EXPECT_EQ(answerOf(postWithCredential(Endpoints::LoadGame(owner, 7), std::nullopt)).status, 200);
  EXPECT_EQ(answerOf(postWithCredential(report, credentialOf(intruder))), REFUSED);
  EXPECT_EQ(answerOf(postWithCredential(Endpoints::LoadGame(owner, 7), std::string("0"))), REFUSED);
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerCredentials, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
