#include <algorithm>
#include <mutex>

#include "engine/json/Json.h"
#include "server/SecretHasher.h"
#include "server/ServerLog.h"
#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerSafety = ServerTest;

const char* const SQL_METACHARACTERS[] = {
    "' OR '1'='1",
    "x'); DROP TABLE accounts; --",
    "\"; DELETE FROM sessions; --",
    "1; SELECT pg_sleep(5)",
    "%' OR username LIKE '%",
    "\\'; --",
    "$1 ? :name",
};

std::string plausible(std::string_view field, const std::string& playerId) {
  if (field == "pi" || field == "player_id") return playerId;
  if (field == "qs") return "3";
  if (field == "gn") return "1";
  if (field == "ed") return "7";
  if (field == "pp") return "True";
  if (field == "tq") return "1";
  if (field == "game_id") return "7";
  if (field == "so") return "android";
  if (field == "us") return "victim";
  if (field == "game_sessions") return "{\"game_sessions\":[]}";
  return "pw";
}

// Every field of every endpoint gets text that would change a statement built by pasting; each
// reply is an ordinary record, and afterwards the data is as it was.
TEST_P(ServerSafety, SqlMetacharactersInEveryFieldAreJustText) {
  std::string victim = registerPlayer("victim", "pw", "Toby");
  for (const auto* endpoint : Endpoints::All()) {
    for (std::size_t f = 0; f < endpoint->fields.size(); ++f) {
      for (const char* evil : SQL_METACHARACTERS) {
        Endpoints::FormFields form;
        for (std::size_t i = 0; i < endpoint->fields.size(); ++i)
          form.emplace_back(std::string(endpoint->fields[i]), i == f ? evil : plausible(endpoint->fields[i], victim));
        HttpReply r = post(std::string(endpoint->path), form);
        EXPECT_EQ(r.status, 200) << endpoint->path << " " << endpoint->fields[f] << "=" << evil;
        EXPECT_TRUE(engine::json::Value::accept(r.body)) << r.body;
      }
    }
  }
  for (const char* evil : SQL_METACHARACTERS)
    EXPECT_EQ(get("/appinfo/" + vum::server::FormFields::encode(evil) + "/summary").status, 404) << evil;

  // A few of the registrations above used the texts as names or answers: they are stored as
  // they stand, and the victim's account and password are untouched (once the lock-out that the
  // wrong passwords caused has passed).
  now_ += config_.lockoutSeconds;
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("victim", "pw")).s, 200);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("' OR '1'='1", "pw")).s, 200);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("victim", "' OR '1'='1")).s, 203);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("%' OR username LIKE '%", "x")).s, 203);
}

TEST_P(ServerSafety, SqlMetacharactersInsideSessionsAreStoredAsText) {
  std::string id = registerPlayer("kid");
  std::string evil = "'); DROP TABLE sessions; -- \"x\" \\ ?";
  Types::GameSessionData s;
  s.player_id = id;
  s.game_id = 7;
  s.game_info = std::vector<std::string>{evil};
  s.game_data = evil;
  s.date_start = "2026-06-01 10:00:00";
  s.date_end = "2026-06-01 10:10:00";
  s.user_agent = evil;
  auto r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch({engine::json::write(s)})));
  EXPECT_EQ(r.processed, 1);
  Types::GameSessionData injected = s;
  injected.player_id = id + " OR 1=1";
  injected.date_start = "2026-06-01 11:00:00' --";
  r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch({engine::json::write(injected)})));
  EXPECT_EQ(r.noprocessed, 1);
  EXPECT_EQ(reply<Types::GameData>(Endpoints::LoadGame(id, 7)).game_data, evil);
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, id)).trophies, 1);
}

TEST_P(ServerSafety, PasswordsAndAnswersAreStoredOnlyAsSaltedHashes) {
  registerPlayer("one", "Correct-Horse-42", "Señor Bigotes");
  registerPlayer("two", "Correct-Horse-42", "Señor Bigotes");
  std::optional<vum::server::AccountRow> one, two;
  storage_->transact([&](vum::server::StorageTransaction& tx) {
    one = tx.findAccountByName("one");
    two = tx.findAccountByName("two");
  });
  ASSERT_TRUE(one && two);
  EXPECT_TRUE(one->passwordHash.starts_with("pbkdf2-sha256$"));
  EXPECT_NE(one->passwordHash, two->passwordHash) << "each hash has its own salt";
  EXPECT_NE(one->answerHash, two->answerHash);
  EXPECT_TRUE(vum::server::SecretHasher::verify("Correct-Horse-42", one->passwordHash));
  EXPECT_FALSE(vum::server::SecretHasher::verify("correct-horse-42", one->passwordHash));
  for (const auto* field : {&one->passwordHash, &one->answerHash, &one->answerSealed}) {
    EXPECT_EQ(field->find("Correct-Horse-42"), std::string::npos);
    EXPECT_EQ(field->find("Bigotes"), std::string::npos);
  }
  if (GetParam() == Backend::Sqlite) {
    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
      auto file = config_.sqlitePath().string() + suffix;
      if (std::filesystem::exists(file)) bytes += vum::server::readTextFile(file);
    }
    EXPECT_EQ(bytes.find("Correct-Horse-42"), std::string::npos);
    EXPECT_EQ(bytes.find("Bigotes"), std::string::npos);
  }
}

TEST_P(ServerSafety, NoPasswordAnswerOrTokenReachesTheLog) {
  std::mutex m;
  std::vector<std::string> lines;
  vum::server::ServerLog::setSink([&](std::string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  const std::string password = "Pw-Zebra-9731", answer = "Answer-Okapi-55", fresh = "Pw-Lynx-2468",
                    guess = "Guess-Tapir-81";
  std::string id = registerPlayer("logged", password, answer);
  reply<Types::UserLoginData>(Endpoints::UserLogin("logged", password));
  reply<Types::UserLoginData>(Endpoints::UserLogin("logged", fresh));
  reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("logged", "3", guess));
  reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("logged", "3", answer));
  reply<Types::PasswordResetData>(Endpoints::PasswordReset(id, fresh, fresh));
  postBody("/user/session?ps=" + password, "us=logged&ps=" + password);
  post("/user/session", {{"us", "logged"}, {"ps", password}}, password.c_str());  // a password in the token header
  postBody("/user/session", "ps=" + password + std::string(config_.maxBodyBytes, 'x'));
  vum::server::ServerLog::setSink({});

  std::lock_guard lock(m);
  EXPECT_GE(lines.size(), 7u);
  for (const auto& line : lines)
    for (const std::string& secret : {password, answer, fresh, guess, std::string(TOKEN)})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  // Recovery attempts are logged, by account and outcome.
  for (const std::string& attempt : {"recovery answer wrong for account " + id, "recovery passed for account " + id})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(attempt) != std::string::npos;
    })) << attempt;
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerSafety, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
