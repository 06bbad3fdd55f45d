/*
 * Runs the server against hostile text and secrets, on each storage backend, and checks what is
 * answered, stored and logged. The parameterised tests send requests through the fixture's real
 * HTTPS client, then look behind the server: straight into storage_ with a transaction, into the
 * SQLite files' bytes, or at the log lines caught by a sink. Two plain tests need no server and
 * work on a SecretHasher and on SqliteStorage files directly. Steps within a test build on one
 * another, since accounts, lock-outs and sessions made by earlier requests are still there for the
 * later checks.
 */
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "engine/json/Json.h"
#include "server/SecretHasher.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"
#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerSafety = ServerTest;

// Each text breaks out of a different kind of careless quoting: single or double quotes, a number
// pasted bare, a LIKE pattern, a backslash before the quote, and placeholder signs that a driver
// might try to bind.
const char* const SQL_METACHARACTERS[] = {
    "' OR '1'='1",
    "x'); DROP TABLE accounts; --",
    "\"; DELETE FROM sessions; --",
    "1; SELECT pg_sleep(5)",
    "%' OR username LIKE '%",
    "\\'; --",
    "$1 ? :name",
};

// Gives the fields not under test a value that lets the request get past the first checks, so that
// the hostile text in the one remaining field is reached. Any field not named here gets "pw",
// which makes all password fields of a form agree and equals the victim's password.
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
  // The victim's name and id are what plausible() fills in, so the hostile requests are aimed at
  // an account that exists.
  std::string victim = registerPlayer("victim", "pw", "Toby");
  for (const auto* endpoint : Endpoints::All()) {
    // One field at a time is hostile. An endpoint with 3 fields gets 3 × 7 = 21 requests, and each
    // of them changes a single value.
    for (std::size_t f = 0; f < endpoint->fields.size(); ++f) {
      for (const char* evil : SQL_METACHARACTERS) {
        Endpoints::FormFields form;
        for (std::size_t i = 0; i < endpoint->fields.size(); ++i)
          form.emplace_back(std::string(endpoint->fields[i]), i == f ? evil : plausible(endpoint->fields[i], victim));
        HttpReply r = post(std::string(endpoint->path), form);
        // Refusals also come with status 200 here, as an error code inside the record. A statement
        // broken by the text would show as another status or as a body that is not JSON.
        EXPECT_EQ(r.status, 200) << endpoint->path << " " << endpoint->fields[f] << "=" << evil;
        EXPECT_TRUE(engine::json::Value::accept(r.body)) << r.body;
      }
    }
  }
  // These texts travel in the path, so they are encoded first; unencoded, a space or "?" would
  // change the request itself. An app nobody has is the right answer, hence 404.
  for (const char* evil : SQL_METACHARACTERS)
    EXPECT_EQ(get("/appinfo/" + vum::server::FormFields::encode(evil) + "/summary").status, 404) << evil;

  // A few of the registrations above used the texts as names or answers: they are stored as
  // they stand, and the victim's account and password are untouched (once the lock-out that the
  // wrong passwords caused has passed).
  now_ += config_.lockoutSeconds;
  // The second log-in works because the loop registered that text as a name with the password "pw"
  // from plausible(). The last two are refused with 203: a condition used as a password is only a
  // wrong password, and a LIKE pattern used as a name does not match the other accounts.
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("victim", "pw")).s, 200);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("' OR '1'='1", "pw")).s, 200);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("victim", "' OR '1'='1")).s, 203);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("%' OR username LIKE '%", "x")).s, 203);
}

TEST_P(ServerSafety, SqlMetacharactersInsideSessionsAreStoredAsText) {
  std::string id = registerPlayer("kid");
  // Ends a string and a statement in SQL, and also holds double quotes and a backslash, which the
  // JSON writer has to escape and the server has to restore.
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
  // The copy spoils the two values that have a fixed form, the player id and the start date. Such
  // a session is counted as not processed, while free text like game_data is accepted as it
  // stands.
  Types::GameSessionData injected = s;
  injected.player_id = id + " OR 1=1";
  injected.date_start = "2026-06-01 11:00:00' --";
  r = reply<Types::ReportSessionsResultData>(Endpoints::ReportSessions(batch({engine::json::write(injected)})));
  EXPECT_EQ(r.noprocessed, 1);
  // The save comes back character for character. The stored session lasts ten minutes, which is
  // exactly one trophy.
  EXPECT_EQ(reply<Types::GameData>(Endpoints::LoadGame(id, 7)).game_data, evil);
  EXPECT_EQ(reply<Types::TrophiesData>(Endpoints::Trophies(7, id)).trophies, 1);
}

// Two accounts share one password and one answer, so equal hashes would show a missing salt.
TEST_P(ServerSafety, PasswordsAndAnswersAreStoredOnlyAsSaltedHashes) {
  registerPlayer("one", "Correct-Horse-42", "Señor Bigotes");
  registerPlayer("two", "Correct-Horse-42", "Señor Bigotes");
  std::optional<vum::server::AccountRow> one, two;
  // The rows are copied out of the transaction, because tx is only handed to the callback.
  storage_->transact([&](vum::server::StorageTransaction& tx) {
    one = tx.findAccountByName("one");
    two = tx.findAccountByName("two");
  });
  ASSERT_TRUE(one && two);
  EXPECT_TRUE(one->passwordHash.starts_with("$argon2id$"));
  EXPECT_NE(one->passwordHash, two->passwordHash) << "each hash has its own salt";
  EXPECT_NE(one->answerHash, two->answerHash);
  EXPECT_TRUE(service_->hasher().verify("Correct-Horse-42", one->passwordHash));
  EXPECT_FALSE(service_->hasher().verify("correct-horse-42", one->passwordHash));
  // answerSealed is checked too, as it is kept beside the hash. "Bigotes" is searched for alone
  // because the "ñ" of the full answer could be stored in another encoding and slip past the
  // search.
  for (const auto* field : {&one->passwordHash, &one->answerHash, &one->answerSealed}) {
    EXPECT_EQ(field->find("Correct-Horse-42"), std::string::npos);
    EXPECT_EQ(field->find("Bigotes"), std::string::npos);
  }
  if (GetParam() == Backend::Sqlite) {
    std::string bytes;
    // Recent commits may still be only in the write-ahead log, so both files are searched. The
    // "-wal" file need not exist.
    for (const char* suffix : {"", "-wal"}) {
      auto file = config_.sqlitePath().string() + suffix;
      if (std::filesystem::exists(file)) bytes += vum::server::readTextFile(file);
    }
    EXPECT_EQ(bytes.find("Correct-Horse-42"), std::string::npos);
    EXPECT_EQ(bytes.find("Bigotes"), std::string::npos);
  }
}

// A hash stored before Argon2id (PBKDF2-HMAC-SHA256, as written then) still lets its account in,
// and the first right log-in stores the password again as Argon2id; a wrong one changes nothing.
TEST_P(ServerSafety, PasswordHashesMadeBeforeAreAcceptedAndReplacedAtTheNextLogIn) {
  // Scheme, iteration count, salt and derived key, separated by "$". It belongs to the password
  // "Legacy-Pw-1".
  const std::string pbkdf2 =
      "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
      "77d3f3d8d23d05ed53fa48f5ac9136b5aac7a564862bb2a696b25ad2f1b30005";
  vum::server::AccountRow old;
  old.username = "veteran";
  old.passwordHash = pbkdf2;
  old.privacyAccepted = true;
  // Inserted directly into storage, since registering through the server would store an Argon2id
  // hash.
  storage_->transact([&](vum::server::StorageTransaction& tx) { tx.insertAccount(old); });
  // Reads the hash afresh on each call. The account must exist, as the row is used without a
  // check.
  auto stored = [&] {
    std::string hash;
    storage_->transact(
        [&](vum::server::StorageTransaction& tx) { hash = tx.findAccountByName("veteran")->passwordHash; });
    return hash;
  };
  // Differs from the right password only in case.
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("veteran", "legacy-pw-1")).s, 203);
  EXPECT_EQ(stored(), pbkdf2);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("veteran", "Legacy-Pw-1")).s, 200);
  const std::string renewed = stored();
  // m=64 and t=1 are the lowered cost set in the fixture's SetUp, so the new hash follows the
  // server's settings.
  EXPECT_TRUE(renewed.starts_with("$argon2id$v=19$m=64,t=1,p=1$")) << renewed;
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("veteran", "Legacy-Pw-1")).s, 200);
  EXPECT_EQ(stored(), renewed) << "a current hash is not made again";
}

// Uses the default configuration instead of the fixture's lowered cost: 19456 KiB (19 MiB) of
// memory and two passes.
TEST(ServerHashes, NewHashesUseArgon2idAtOwaspsRecommendedCost) {
  vum::server::SecretHasher hasher(vum::server::ServerConfig{}.hashCost);
  std::string hash = hasher.hash("Correct-Horse-42");
  EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << hash;
  EXPECT_TRUE(hasher.verify("Correct-Horse-42", hash));
  EXPECT_FALSE(hasher.verify("Correct-Horse-43", hash));
  EXPECT_FALSE(hasher.isWeakerThanNew(hash));
  // One lower parameter is enough, even if the other is higher: the first has less memory (4096)
  // but three passes, the second more memory (65536) but one pass. The older scheme and a text
  // without its "m" count as weaker too.
  for (const char* weaker :
       {"$argon2id$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaA", "$argon2id$v=19$m=65536,t=1,p=1$c2FsdA$aA",
        "pbkdf2-sha256$600000$00$00", "$argon2id$v=19$t=2,p=1$c2FsdA$aA"})
    EXPECT_TRUE(hasher.isWeakerThanNew(weaker)) << weaker;
  // A stored text that cannot be read as a hash must refuse the log-in, even for an empty
  // password. "argon2i" is another variant than "argon2id".
  for (const char* unreadable : {"", "$argon2id$", "$argon2i$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaA", "plain"})
    EXPECT_FALSE(hasher.verify("", unreadable)) << unreadable;
}

// The database files hold the password hashes: owner-only from the start, and narrowed when an
// older server left them readable by others.
TEST(ServerDatabaseFiles, AreReadableByTheOwnerOnly) {
  testing_support::TempFolder folder;
  const auto db = folder / "platform.db";
  // With this mask new files would normally be 0644, so 0600 below can only come from the storage
  // itself. The mask belongs to the whole process and is put back at the end.
  const mode_t before = ::umask(022);
  auto modes = [&] {
    std::vector<std::pair<std::string, unsigned>> found;
    // A missing file is left out of the list, so comparing with ownerOnly also proves that all
    // three files exist.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat st {};
      if (::stat((db.string() + suffix).c_str(), &st) == 0) found.emplace_back(suffix, st.st_mode & 0777);
    }
    return found;
  };
  // Gives every insert a new name: "owner1", then "owner2".
  int accounts = 0;
  auto write = [&](vum::server::SqliteStorage& storage) {
    storage.transact([&](vum::server::StorageTransaction& tx) {
      vum::server::AccountRow a;
      a.username = "owner" + std::to_string(++accounts);
      a.passwordHash = "x";
      tx.insertAccount(a);
    });
  };
  const std::vector<std::pair<std::string, unsigned>> ownerOnly{{"", 0600}, {"-wal", 0600}, {"-shm", 0600}};
  // Stays open for the rest of the test; SQLite removes the "-wal" and "-shm" files when the last
  // connection closes.
  vum::server::SqliteStorage storage(db, true);
  write(storage);
  EXPECT_EQ(modes(), ownerOnly);
  // A second process (an admin command while the server runs) opens the files as they are.
  for (const char* suffix : {"", "-wal", "-shm"}) ::chmod((db.string() + suffix).c_str(), 0644);
  vum::server::SqliteStorage second(db, true);
  write(second);
  EXPECT_EQ(modes(), ownerOnly);
  ::umask(before);
}

TEST_P(ServerSafety, NoPasswordAnswerOrTokenReachesTheLog) {
  std::mutex m;
  std::vector<std::string> lines;
  // The server logs from its own threads, so the sink locks before it adds a line.
  vum::server::ServerLog::setSink([&](std::string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  // Unusual words, so that a match in a log line cannot be chance.
  const std::string password = "Pw-Zebra-9731", answer = "Answer-Okapi-55", fresh = "Pw-Lynx-2468",
                    guess = "Guess-Tapir-81";
  std::string id = registerPlayer("logged", password, answer);
  reply<Types::UserLoginData>(Endpoints::UserLogin("logged", password));
  reply<Types::UserLoginData>(Endpoints::UserLogin("logged", fresh));
  reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("logged", "3", guess));
  reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("logged", "3", answer));
  reply<Types::PasswordResetData>(Endpoints::PasswordReset(id, fresh, fresh));
  // The password appears in the query as well as in the body, since logging a request's full path
  // would reveal it.
  postBody("/user/session?ps=" + password, "us=logged&ps=" + password);
  post("/user/session", {{"us", "logged"}, {"ps", password}}, password.c_str());  // a password in the token header
  // The padding alone reaches maxBodyBytes, so with the password the body is over the limit and
  // takes the path for oversized requests.
  postBody("/user/session", "ps=" + password + std::string(config_.maxBodyBytes, 'x'));
  // The sink refers to this test's local variables and must be gone before they are, because the
  // server runs on until TearDown.
  vum::server::ServerLog::setSink({});

  std::lock_guard lock(m);
  // Without this an empty log would pass the search below.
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

// Runs every ServerSafety test once per backend; the Postgres half is skipped with a reason where
// no cluster can be used.
INSTANTIATE_TEST_SUITE_P(Storage, ServerSafety, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
