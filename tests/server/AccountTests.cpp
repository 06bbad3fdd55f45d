/*
 * Exercises the account endpoints of the server, from registration and login to lockout, deletion,
 * recovery and password reset, once per storage backend. A test sends a request built by an
 * Endpoints helper, or a hand-written form where fields must be missing or malformed, and checks
 * the numeric code in s and the key in m of the decoded reply. Time is the fixture's now_, which
 * tests move forward to let locks and reset permissions run out, using the limits in config_.
 * Accounts with three recovery answers are created through the command line, which has to open the
 * same storage as the server.
 */
#include <sstream>

#include "server/CommandLine.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerAccounts = ServerTest;

TEST_P(ServerAccounts, RegistrationResultCodes) {
  // The "name taken" case needs this account to exist before the requests are sent.
  registerPlayer("taken");
  struct Case {
    const char* what;
    Endpoints::Request request;
    int code;
    const char* key;
  };
  auto reg = [](const std::string& us, const std::string& psa, const std::string& psb, const std::string& qs,
                const std::string& aw, const std::string& gn, const std::string& ed,
                bool pp) { return Endpoints::UserRegistration(us, psa, psb, qs, aw, gn, ed, pp); };
  // A refused row differs from a valid registration in one respect, so its code can be traced to
  // that one fault. Refused rows can share the name "a" because none of them creates an account.
  // Questions 0 and 5 lie just outside the accepted range, whose ends 1 and 4 appear in the two
  // accepted rows.
  Case cases[] = {
      {"ok", reg("new", "pw", "pw", "1", "Ana", "2", "7", true), 300, "REGISTER_OK"},
      {"ok on iOS (age 0)", reg("ios kid", "pw", "pw", "4", "Escuela", "2", "0", true), 300, "REGISTER_OK"},
      {"name taken", reg("taken", "pw", "pw", "1", "Ana", "1", "7", true), 301, "ERROR_USER_ALREADY_EXISTS"},
      {"passwords differ", reg("a", "pw", "pW", "1", "Ana", "1", "7", true), 302, "ERROR_NO_MATCHING_PASSWORDS"},
      {"empty name", reg("", "pw", "pw", "1", "Ana", "1", "7", true), 303, "ERROR_NOT_ENOUGH_DATA"},
      {"empty answer", reg("a", "pw", "pw", "1", "", "1", "7", true), 303, "ERROR_NOT_ENOUGH_DATA"},
      {"privacy refused", reg("a", "pw", "pw", "1", "Ana", "1", "7", false), 303, "ERROR_PRIVACY_NOT_ACCEPTED"},
      {"question 0", reg("a", "pw", "pw", "0", "Ana", "1", "7", true), 304, "ERROR_CAPTURING"},
      {"question 5", reg("a", "pw", "pw", "5", "Ana", "1", "7", true), 304, "ERROR_CAPTURING"},
      {"question text", reg("a", "pw", "pw", "x", "Ana", "1", "7", true), 304, "ERROR_CAPTURING"},
      {"gender 3", reg("a", "pw", "pw", "1", "Ana", "3", "7", true), 304, "ERROR_CAPTURING"},
      {"age text", reg("a", "pw", "pw", "1", "Ana", "1", "abc", true), 304, "ERROR_CAPTURING"},
  };
  for (auto& c : cases) {
    auto r = reply<Types::UserRegistrationData>(c.request);
    EXPECT_EQ(r.s, c.code) << c.what;
    EXPECT_EQ(r.m, c.key) << c.what;
    // The player record comes with a successful registration and is absent from each refusal.
    EXPECT_EQ(r.player_data.has_value(), c.code == 300) << c.what;
  }
  // Each field left out of the form is refused like an empty one.
  for (std::size_t skip = 0; skip < Endpoints::USER_REGISTRATION.fields.size(); ++skip) {
    // A fresh request for each round, so that exactly one field is missing at a time. The form
    // must list its fields in the order of USER_REGISTRATION.fields, or the failure message would
    // name the wrong one.
    auto request = reg("someone", "pw", "pw", "1", "Ana", "1", "7", true);
    request.form.erase(request.form.begin() + static_cast<std::ptrdiff_t>(skip));
    EXPECT_EQ(reply<Types::UserRegistrationData>(request).s, 303)
        << "without " << Endpoints::USER_REGISTRATION.fields[skip];
  }
}

TEST_P(ServerAccounts, LoginRepliesAndThePlayerRecord) {
  std::string id = registerPlayer("luz", "secret");
  auto ok = reply<Types::UserLoginData>(Endpoints::UserLogin("luz", "secret"));
  EXPECT_EQ(ok.s, 200);
  EXPECT_EQ(ok.m, "LOGIN_OK");
  ASSERT_TRUE(ok.player_data);
  EXPECT_EQ(ok.player_data->id, id);
  EXPECT_EQ(ok.player_data->username, "luz");
  EXPECT_EQ(ok.player_data->edad, "7");
  // The record has a password field, but the reply leaves it empty.
  EXPECT_EQ(ok.player_data->password, "");

  // A wrong password and an unknown name get the same code and key, so the reply does not tell
  // whether an account exists. Names are case-sensitive, as "LUZ" shows. A field that is present
  // but empty gives 203, while one that is absent gives 202.
  struct Case {
    Endpoints::FormFields form;
    int code;
    const char* key;
  } cases[] = {
      {{{"us", "luz"}, {"ps", "wrong"}}, 203, "ERROR_WRONG_USER_PASSWORD"},
      {{{"us", "nobody"}, {"ps", "secret"}}, 203, "ERROR_WRONG_USER_PASSWORD"},
      {{{"us", "LUZ"}, {"ps", "secret"}}, 203, "ERROR_WRONG_USER_PASSWORD"},
      {{{"us", ""}, {"ps", "secret"}}, 203, "ERROR_NOT_ENOUGH_DATA"},
      {{{"us", "luz"}, {"ps", ""}}, 203, "ERROR_NOT_ENOUGH_DATA"},
      {{{"us", "luz"}}, 202, "ERROR_INCOMPLETE_URL"},
      {{{"ps", "secret"}}, 202, "ERROR_INCOMPLETE_URL"},
      {{}, 202, "ERROR_INCOMPLETE_URL"},
  };
  for (auto& c : cases) {
    auto r = reply<Types::UserLoginData>({Endpoints::Method::POST, "/user/session", c.form});
    EXPECT_EQ(r.s, c.code);
    EXPECT_EQ(r.m, c.key);
    EXPECT_FALSE(r.player_data.has_value());
  }
}

TEST_P(ServerAccounts, RepeatedFailuresLockTheAccountUntilTheLockExpires) {
  registerPlayer("max", "right");
  // The loop makes maxFailedLogins - 1 attempts, and the one after it reaches the limit. With a
  // limit of 5, four attempts would get 203 and the fifth 201.
  for (int i = 1; i < config_.maxFailedLogins; ++i)
    EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("max", "bad")).s, 203) << "attempt " << i;
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("max", "bad")).s, 201);
  // Locked: even the right password is refused, and deletion too.
  auto locked = reply<Types::UserLoginData>(Endpoints::UserLogin("max", "right"));
  EXPECT_EQ(locked.s, 201);
  EXPECT_EQ(locked.m, "ERROR_BLOCKED_USER");
  EXPECT_FALSE(locked.player_data.has_value());
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::DeleteUser("max", "right")).s, 201);

  // One second before the end the account is still locked; at exactly lockoutSeconds it opens. The
  // refused logins in between have not prolonged the lock.
  now_ += config_.lockoutSeconds - 1;
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("max", "right")).s, 201);
  now_ += 1;
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("max", "right")).s, 200);
  // After the lock expired the count starts again from zero.
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("max", "bad")).s, 203);
  // Had the old count survived the lock, the single failure above would have locked the account
  // again and this login would get 201.
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("max", "right")).s, 200);
}

TEST_P(ServerAccounts, DeletionNeedsTheRightPasswordAndRemovesTheAccountAndItsSessions) {
  std::string id = registerPlayer("eva", "pw");
  auto report = reply<Types::ReportSessionsResultData>(
      Endpoints::ReportSessions(batch({sessionJson(id, "2026-01-01 10:00:00", "2026-01-01 10:30:00", "save")})));
  // Without a stored session the later check for an empty list would prove nothing, so the test
  // stops here if none was processed.
  ASSERT_EQ(report.processed, 1);

  auto wrong = reply<Types::UserLoginData>(Endpoints::DeleteUser("eva", "nope"));
  EXPECT_EQ(wrong.s, 203);
  EXPECT_FALSE(wrong.player_data.has_value());
  auto missing = reply<Types::UserLoginData>({Endpoints::Method::POST, "/user/delete", {{"us", "eva"}}});
  EXPECT_EQ(missing.s, 202);

  auto deleted = reply<Types::UserLoginData>(Endpoints::DeleteUser("eva", "pw"));
  EXPECT_EQ(deleted.s, 200);
  EXPECT_EQ(deleted.m, "DELETE_USER_OK");
  ASSERT_TRUE(deleted.player_data);
  // The reply carries a default player with id 0, not the record that was just deleted.
  EXPECT_EQ(deleted.player_data->id, "0");
  EXPECT_EQ(deleted.player_data->username, "Default");

  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("eva", "pw")).s, 203);
  std::vector<vum::server::SessionRow> left;
  // Reads the rows straight from storage, since the account can no longer log in. Storage keys
  // players by number, while the replies carry the id as text.
  storage_->transact([&](vum::server::StorageTransaction& tx) { left = tx.sessionsOf(std::stoll(id)); });
  EXPECT_TRUE(left.empty());
  // The deletion revoked the player's credential too.
  EXPECT_EQ(post(Endpoints::LoadGame(id, 7)).status, 403);
  // The name is free again, for a new account with a new id.
  EXPECT_NE(registerPlayer("eva", "pw"), id);
}

// Finds the real answer among the options of the account's question (the third, pets).
std::string realAnswerOffered(const Types::RecoverProcessBeginData& begin, const std::string& answer) {
  // An absent list and an answer that is not among the options both give an empty string, so
  // callers compare the result with the answer they expect. Entries of the list may be empty too
  // and are skipped.
  if (!begin.n3) return "";
  for (const auto& a : *begin.n3)
    if (a && a->answer == answer) return *a->answer;
  return "";
}

TEST_P(ServerAccounts, OneQuestionRecoveryOffersTheAnswerAmongDecoysAndUnlocksOneReset) {
  std::string id = registerPlayer("sol", "old", "Pelusa Blanca");
  auto begin = reply<Types::RecoverProcessBeginData>(Endpoints::PasswordResetStart("sol"));
  EXPECT_EQ(begin.s, 800);
  // Method 1 is recovery by a single question; 2 is the one with three answers.
  EXPECT_EQ(begin.tq, 1);
  ASSERT_TRUE(begin.qs);
  EXPECT_EQ(begin.qs->size(), 4u);
  // All four questions come with four options each, so the reply does not show which question the
  // account uses.
  for (const auto* list : {&begin.n1, &begin.n2, &begin.n3, &begin.n4}) {
    ASSERT_TRUE(list->has_value());
    EXPECT_EQ((*list)->size(), 4u);
  }
  EXPECT_EQ(realAnswerOffered(begin, "Pelusa Blanca"), "Pelusa Blanca");
  // The a lists belong to the three-answer method and stay absent here.
  EXPECT_FALSE(begin.a1.has_value());
  // The options stay the same from call to call, so comparing replies gives nothing away.
  EXPECT_EQ(engine::json::write(reply<Types::RecoverProcessBeginData>(Endpoints::PasswordResetStart("sol"))),
            engine::json::write(begin));

  // The right answer under the wrong question fails with the same code as a decoy under the right
  // question. These two failures stay below the lock limit, so the correct attempt after them is
  // still accepted.
  EXPECT_EQ(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("sol", "2", "Pelusa Blanca")).s,
            807);
  EXPECT_EQ(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("sol", "3", "Rocky")).s, 807);
  auto end = reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("sol", "3", "Pelusa Blanca"));
  EXPECT_EQ(end.s, 800);
  EXPECT_EQ(end.m, "RECOVER_ANSWER_OK");
  ASSERT_TRUE(end.player_data);
  EXPECT_EQ(end.player_data->id, id);

  // Passwords that differ, here only in case, are refused with 902 without using up the
  // permission: the matching pair right after it succeeds.
  EXPECT_EQ(reply<Types::PasswordResetData>(Endpoints::PasswordReset(id, "new", "New")).s, 902);
  auto reset = reply<Types::PasswordResetData>(Endpoints::PasswordReset(id, "new", "new"));
  EXPECT_EQ(reset.s, 900);
  EXPECT_EQ(reset.m, "PASSWORD_RESET_OK");
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("sol", "old")).s, 203);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("sol", "new")).s, 200);
}

// A reset names only a player id; it is honoured once, within ten minutes after that id passed
// the recovery check, and never for an id that did not.
TEST_P(ServerAccounts, ResetIsAcceptedOnlyOnceWithinTenMinutesOfAPassedRecovery) {
  std::string id = registerPlayer("kai", "old", "Toby");
  std::string other = registerPlayer("bea", "hers", "Toby");
  // Passes the recovery check for a user, which is what permits one reset for that player's id.
  // Both accounts share the answer "Toby", so only the id tells them apart.
  auto pass = [&](const char* user) {
    return reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1(user, "3", "Toby")).s;
  };
  // Returns code and message together; the message is optional in the reply, so a missing one
  // becomes an empty string.
  auto reset = [&](const std::string& player, const std::string& pw) {
    auto r = reply<Types::PasswordResetData>(Endpoints::PasswordReset(player, pw, pw));
    return std::make_pair(r.s, r.m.value_or(""));
  };

  // No recovery has been passed yet, so knowing the id is not enough.
  EXPECT_EQ(reset(id, "x"), std::make_pair(901, std::string("ERROR_RESET_NOT_ALLOWED")));
  ASSERT_EQ(pass("kai"), 800);
  EXPECT_EQ(reset(other, "x").first, 901) << "another player's id is not unlocked";
  EXPECT_EQ(reset(id, "first").first, 900);
  EXPECT_EQ(reset(id, "second").first, 901) << "the same pass is used only once";
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("kai", "first")).s, 200);

  ASSERT_EQ(pass("kai"), 800);
  // The window includes its last second: a reset at exactly resetWindowSeconds is accepted, and
  // one second more is refused with 901.
  now_ += config_.resetWindowSeconds;
  EXPECT_EQ(reset(id, "late").first, 900) << "exactly ten minutes is still inside";
  ASSERT_EQ(pass("kai"), 800);
  now_ += config_.resetWindowSeconds + 1;
  EXPECT_EQ(reset(id, "too late").first, 901);
  // The password is still "late", so the refused reset changed nothing.
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("kai", "late")).s, 200);

  // A missing field, an empty id, empty passwords and an id that is not a number all get 901, the
  // code also used for a reset without permission.
  struct Case {
    Endpoints::FormFields form;
    int code;
  } cases[] = {
      {{{"pi", id}, {"psa", "a"}}, 901},
      {{{"pi", ""}, {"psa", "a"}, {"psb", "a"}}, 901},
      {{{"pi", id}, {"psa", ""}, {"psb", ""}}, 901},
      {{{"pi", "abc"}, {"psa", "a"}, {"psb", "a"}}, 901},
  };
  for (auto& c : cases)
    EXPECT_EQ(reply<Types::PasswordResetData>({Endpoints::Method::POST, "/user/reset", c.form}).s, c.code);
}

// Guessing recovery answers is limited like guessing passwords: the wrong ones in a row lock the
// account, and while it is locked the right answer is refused too, by either method, and so is
// the right password.
TEST_P(ServerAccounts, WrongRecoveryAnswersLockTheAccount) {
  registerPlayer("uma", "pw", "Toby");
  // The command reads the new account's password from this stream rather than from its arguments;
  // its output is captured so that a failure can print the error text.
  std::istringstream password("pw3\n");
  std::ostringstream out, err;
  std::vector<std::string> args{
      "add-recovery2-account", "--data", folder_.path().string(), "--user", "trio", "--answers", "102,203,304"};
  // The command opens the storage by itself. The data folder is enough for SQLite, but for
  // PostgreSQL it needs the connection too, or the account would end up where the server does not
  // look.
  if (config_.storage == "postgresql")
    args.insert(args.end(), {"--storage", "postgresql", "--postgres", config_.postgresConnection});
  ASSERT_EQ(vum::server::runCommandLine(args, password, out, err), 0) << err.str();

  // One account for each recovery method. The wrong request for "trio" differs from the right one
  // in the first answer only, 101 instead of 102.
  struct Case {
    const char* user;
    const char* password;
    Endpoints::Request wrong;
    Endpoints::Request right;
  } cases[] = {
      {"uma", "pw", Endpoints::PasswordResetEndMethod1("uma", "3", "Rocky"),
       Endpoints::PasswordResetEndMethod1("uma", "3", "Toby")},
      {"trio", "pw3", Endpoints::PasswordResetEndMethod2("trio", "101", "203", "304"),
       Endpoints::PasswordResetEndMethod2("trio", "102", "203", "304")},
  };
  for (auto& c : cases) {
    // Goes on to three times the limit to show that the code stays 807 once the account is locked.
    // The recovery reply does not reveal the lock; only the login below does, with 201.
    for (int i = 0; i < 3 * config_.maxFailedLogins; ++i)
      EXPECT_EQ(reply<Types::RecoverProcessEndData>(c.wrong).s, 807) << c.user << " attempt " << i;
    auto refused = reply<Types::RecoverProcessEndData>(c.right);
    EXPECT_EQ(refused.s, 807) << c.user;
    EXPECT_FALSE(refused.player_data.has_value());
    EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin(c.user, c.password)).s, 201) << c.user;
  }
  // The clock stood still during the loop, so this one step ends the locks of both accounts.
  now_ += config_.lockoutSeconds;
  for (auto& c : cases) EXPECT_EQ(reply<Types::RecoverProcessEndData>(c.right).s, 800) << c.user;
  // Wrong passwords and wrong answers add up.
  for (int i = 1; i < config_.maxFailedLogins; ++i)
    EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("uma", "bad")).s, 203);
  // After maxFailedLogins - 1 wrong passwords this wrong answer is the failure that reaches the
  // limit. With a limit of 5 that is 4 + 1, and the right answer that follows is refused.
  EXPECT_EQ(reply<Types::RecoverProcessEndData>(cases[0].wrong).s, 807);
  EXPECT_EQ(reply<Types::RecoverProcessEndData>(cases[0].right).s, 807);
}

// A reset is granted by a passed recovery, not by knowing who failed before: the lock that wrong
// passwords set stays until it expires, new password or not.
TEST_P(ServerAccounts, APasswordResetLeavesALockInPlace) {
  std::string id = registerPlayer("ivo", "old", "Toby");
  // The recovery has to be passed before the lock is set, because a locked account is refused even
  // with the right answer.
  ASSERT_EQ(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("ivo", "3", "Toby")).s, 800);
  // The replies are dropped on purpose: the loop is only there to reach the limit and lock the
  // account.
  for (int i = 0; i < config_.maxFailedLogins; ++i) reply<Types::UserLoginData>(Endpoints::UserLogin("ivo", "bad"));
  // The permission earned earlier still works while the account is locked, so the password
  // changes, but the login after it gets 201 until the lock runs out.
  EXPECT_EQ(reply<Types::PasswordResetData>(Endpoints::PasswordReset(id, "new", "new")).s, 900);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("ivo", "new")).s, 201);
  now_ += config_.lockoutSeconds;
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("ivo", "new")).s, 200);
}

TEST_P(ServerAccounts, RecoveryResultCodes) {
  registerPlayer("ari", "pw", "Toby");
  // The codes separate the kinds of failure: 805 for an absent field or an unknown method number,
  // 802 and 801 for an empty field at the begin and end step, 806 for an unknown user. Using the
  // other method's form on an account gives 807, the same as a wrong answer.
  struct Case {
    const char* what;
    const char* path;
    Endpoints::FormFields form;
    int code;
  } cases[] = {
      {"begin without us", "/user/recover/begin", {}, 805},
      {"begin empty us", "/user/recover/begin", {{"us", ""}}, 802},
      {"begin unknown", "/user/recover/begin", {{"us", "nobody"}}, 806},
      {"end without tq", "/user/recover/end", {{"us", "ari"}, {"qs", "3"}, {"aw", "Toby"}}, 805},
      {"end without aw", "/user/recover/end", {{"us", "ari"}, {"tq", "1"}, {"qs", "3"}}, 805},
      {"end unknown tq", "/user/recover/end", {{"us", "ari"}, {"tq", "3"}, {"qs", "3"}, {"aw", "Toby"}}, 805},
      {"end empty aw", "/user/recover/end", {{"us", "ari"}, {"tq", "1"}, {"qs", "3"}, {"aw", ""}}, 801},
      {"end unknown user", "/user/recover/end", {{"us", "nobody"}, {"tq", "1"}, {"qs", "3"}, {"aw", "Toby"}}, 806},
      {"end other method",
       "/user/recover/end",
       {{"us", "ari"}, {"tq", "2"}, {"a1", "101"}, {"a2", "201"}, {"a3", "301"}},
       807},
  };
  for (auto& c : cases) {
    // The two paths reply with different structures, so the path picks the type to decode. The
    // conversion to std::string makes this a comparison of text and not of pointers.
    auto r = c.path == std::string("/user/recover/begin")
                 ? reply<Types::RecoverProcessBeginData>({Endpoints::Method::POST, c.path, c.form}).s
                 : reply<Types::RecoverProcessEndData>({Endpoints::Method::POST, c.path, c.form}).s;
    EXPECT_EQ(r, c.code) << c.what;
  }
}

TEST_P(ServerAccounts, ThreeAnswerRecoveryForAnAccountTheAdminCreated) {
  std::istringstream password("pw3\n");
  std::ostringstream out, err;
  // Runs the admin command with the given options on the storage the server under test uses, and
  // returns its exit code, where 0 means success.
  auto add = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"add-recovery2-account", "--data", folder_.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (config_.storage == "postgresql")
      args.insert(args.end(), {"--storage", "postgresql", "--postgres", config_.postgresConnection});
    return vum::server::runCommandLine(args, password, out, err);
  };
  ASSERT_EQ(add({"--user", "trio", "--answers", "102,203,304"}), 0) << err.str();
  EXPECT_NE(add({"--user", "bad", "--answers", "102,203,999"}), 0);

  auto begin = reply<Types::RecoverProcessBeginData>(Endpoints::PasswordResetStart("trio"));
  EXPECT_EQ(begin.s, 800);
  // Method 2 fills the three a lists and leaves out the questions, the reverse of a one-question
  // account.
  EXPECT_EQ(begin.tq, 2);
  ASSERT_TRUE(begin.a1 && begin.a2 && begin.a3);
  EXPECT_EQ(begin.a2->size(), 4u);
  EXPECT_FALSE(begin.qs.has_value());

  // All three answers must match: with 303 in place of 304 the other two correct ones do not help.
  EXPECT_EQ(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod2("trio", "102", "203", "303")).s,
            807);
  // A single answer sent by method 1 is refused as well, even though 102 is one of this account's
  // answers.
  EXPECT_EQ(reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod1("trio", "1", "102")).s, 807);
  auto end = reply<Types::RecoverProcessEndData>(Endpoints::PasswordResetEndMethod2("trio", "102", "203", "304"));
  EXPECT_EQ(end.s, 800);
  // The account was made by the command line, so this reply is where the test learns its id. Both
  // optionals are checked before the id is dereferenced for the reset.
  ASSERT_TRUE(end.player_data && end.player_data->id);
  EXPECT_EQ(reply<Types::PasswordResetData>(Endpoints::PasswordReset(*end.player_data->id, "n", "n")).s, 900);
  EXPECT_EQ(reply<Types::UserLoginData>(Endpoints::UserLogin("trio", "n")).s, 200);
}

// Runs each test of the suite on both backends, so a rule that holds in one storage but not in the
// other fails under that backend's name.
INSTANTIATE_TEST_SUITE_P(Storage, ServerAccounts, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
