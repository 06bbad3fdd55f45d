/*
 * Drives VumApp's account calls against the scripted loopback server and checks both directions:
 * the form that is posted, and what the reply does to the callback, the current player, the stored
 * session and the log. A test scripts its reply first, then makes the call, then runs frames with
 * runUntil until the request or the callback has arrived. The last test goes through the login
 * panel's controls instead of calling the app.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

class AccountRequestsTest : public AccountsWorld {
 protected:
  // Filled by the delegate from into(). The called flag is separate from the record because a
  // callback without a record is a valid result, which waiting on the record alone could not
  // notice.
  template <class R>
  struct Outcome {
    bool called = false;
    std::optional<R> record;
  };
  // The delegate shares ownership of the outcome, so a reply that comes after the test stopped
  // waiting still writes to live memory. A second callback is reported as a failure, but the test
  // goes on.
  template <class R>
  Qerto::Framework::Delegates::SimpleDelegate<std::optional<R>> into(std::shared_ptr<Outcome<R>> outcome) {
    return [outcome](std::optional<R> r) {
      EXPECT_FALSE(outcome->called) << "called back once";
      outcome->called = true;
      outcome->record = std::move(r);
    };
  }
};

// Fields is a vector of pairs, so the comparison covers the order of the fields as well as their
// values. The two registrations show that text is sent untrimmed (" Ann ") and that the flag is
// written "True" or "False".
TEST_F(AccountRequestsTest, EachOperationPostsItsFormInOrder) {
  struct Case {
    const char* path;
    std::function<void(VumApp&)> call;
    Fields form;
  };
  const Case cases[] = {
      {"/user/register",
       [](VumApp& a) { a.UserRegistration("ann", "pa", "pb", 3, "Rex", 2, "7", false, nullptr); },
       {{"us", "ann"},
        {"psa", "pa"},
        {"psb", "pb"},
        {"qs", "3"},
        {"aw", "Rex"},
        {"gn", "2"},
        {"ed", "7"},
        {"pp", "False"}}},
      {"/user/register",
       [](VumApp& a) { a.UserRegistration(" Ann ", "p a", "p a", 1, "", 1, "abc", true, nullptr); },
       {{"us", " Ann "},
        {"psa", "p a"},
        {"psb", "p a"},
        {"qs", "1"},
        {"aw", ""},
        {"gn", "1"},
        {"ed", "abc"},
        {"pp", "True"}}},
      {"/user/recover/begin", [](VumApp& a) { a.PasswordResetStart("ann", nullptr); }, {{"us", "ann"}}},
      {"/user/recover/end",
       [](VumApp& a) { a.PasswordResetEndMethod1("ann", 2, "Rex", nullptr); },
       {{"us", "ann"}, {"tq", "1"}, {"qs", "2"}, {"aw", "Rex"}}},
      {"/user/recover/end",
       [](VumApp& a) { a.PasswordResetEndMethod2("ann", "4", "9", "12", nullptr); },
       {{"us", "ann"}, {"tq", "2"}, {"a1", "4"}, {"a2", "9"}, {"a3", "12"}}},
      {"/user/reset",
       [](VumApp& a) { a.PasswordReset("42", "n1", "n2", nullptr); },
       {{"pi", "42"}, {"psa", "n1"}, {"psb", "n2"}}},
      {"/user/session", [](VumApp& a) { a.UserLogin("", "", nullptr); }, {{"us", ""}, {"ps", ""}}},
      {"/user/delete", [](VumApp& a) { a.DeleteUser("ann", "pw", nullptr); }, {{"us", "ann"}, {"ps", "pw"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Some rows share a path. With the first registration still recorded, the wait in the second
    // row would end at once and compare the old form.
    server.clearRequests();
    server.reply(API + c.path, {200, R"({"s":0,"m":""})"});
    // The callbacks in the rows are null, so the request's arrival at the server is what the test
    // waits for.
    c.call(*app);
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(API + c.path).size() == 1; }));
    auto sent = server.requestsTo(API + c.path)[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("X-vumvumvum-app-token"), TEST_APP_TOKEN);
    EXPECT_EQ(sent.form(), c.form);
  }
}

TEST_F(AccountRequestsTest, RepliesReachTheCallbackAsRecordsOrAsNone) {
  // The flag record says whether the callback gets one, wrongString whether the reply is logged as
  // wrong. An empty body gives neither, with status 200 as with 500. The first row also carries an
  // unknown field, "extra", which must not stop the reading.
  struct Case {
    ScriptedReply reply;
    bool record;
    bool wrongString;
  };
  const Case cases[] = {
      {{200, R"({"s":800,"m":"OK","tq":2,"a1":[{"id":"4","answer":"Red","status":"1"}],"extra":1})"}, true, false},
      {{200, ""}, false, false},
      {{500, ""}, false, false},
      {{200, "<html>error page</html>", "text/html"}, false, true},
      {{200, R"({"s":"eight hundred"})"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.body);
    // Without this the last row would pass on the error line that the row before it left.
    log().clear();
    server.reply(API + "/user/recover/begin", c.reply);
    auto outcome = std::make_shared<Outcome<VumApp::RecoverProcessBeginData>>();
    app->PasswordResetStart("ann", into(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome->called; }));
    EXPECT_EQ(outcome->record.has_value(), c.record);
    EXPECT_EQ(log().contains(engine::LogLevel::Error, "Wrong string coming from the server"), c.wrongString);
    if (c.record) {
      EXPECT_EQ(outcome->record->s, 800);
      EXPECT_EQ(outcome->record->tq, 2);
      // Fatal because the next line dereferences the list and its first element.
      ASSERT_TRUE(outcome->record->a1 && outcome->record->a1->size() == 1);
      EXPECT_EQ((*outcome->record->a1)[0]->answer, "Red");
    }
  }
}

// Taking the player needs s 200 and a player with a non-empty id together. The rows break one
// condition at a time: s 201 with a full player, then s 200 with the player missing, with an empty
// id, and null. The remaining replies cannot be read or are empty.
TEST_F(AccountRequestsTest, OnlyASuccessfulLogInWithAPlayerIdChangesThePlayerAndTheActiveSession) {
  struct Case {
    const char* reply;
    bool takesPlayer;
  };
  const Case cases[] = {
      {R"({"s":200,"m":"LOGIN_OK","player_data":{"id":"42","username":"ann","password":"secret"}})", true},
      {R"({"s":201,"m":"ERROR_BLOCKED_USER","player_data":{"id":"42","username":"ann"}})", false},
      {R"({"s":200,"m":"LOGIN_OK"})", false},
      {R"({"s":200,"m":"LOGIN_OK","player_data":{"id":"","username":"ann"}})", false},
      {R"({"s":200,"m":"LOGIN_OK","player_data":null})", false},
      {"not json", false},
      {R"({"s":200,"m":"typed-secret)", false},  // an unreadable reply echoing the password
      {"", false},
  };
  const std::string previous = R"({"playerData":{"id":"9","username":"old"},"date_lastLogin":"2019-01-01 00:00:00"})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new object for each row: the later comparison is between pointers, so even an equal copy
    // in its place would fail.
    auto before = std::make_shared<VumApp::PlayerData>("9", "old");
    VumApp::SetPlayerData(before);
    VumAppPluginBridge::SetLoggedUserInfo(previous);
    server.reply(API + "/user/session", {200, c.reply});
    std::shared_ptr<VumApp::PlayerData> seenByCallback;
    bool called = false;
    // The player is read inside the callback, since reading it afterwards would not show which of
    // the two came first.
    app->UserLogin("ann", "typed-secret", [&](const std::optional<VumApp::UserLoginData>&) {
      called = true;
      seenByCallback = VumApp::playerData();
    });
    ASSERT_TRUE(runUntil([&] { return called; }));
    if (c.takesPlayer) {
      EXPECT_EQ(seenByCallback->id, "42") << "the player is current before the callback";
      EXPECT_EQ(seenByCallback->password, "");
      EXPECT_NE(storedSession().find(R"("username":"ann")"), std::string::npos);
      EXPECT_NE(storedSession().find(R"("password":"")"), std::string::npos);
      EXPECT_EQ(storedSession().find("secret"), std::string::npos);
    } else {
      EXPECT_EQ(VumApp::playerData(), before);
      EXPECT_EQ(storedSession(), previous);
    }
  }
  // The log is not cleared between rows, so this searches the lines of them all. The second search
  // is the wider one: "typed-secret" contains "secret".
  EXPECT_FALSE(logMentions("typed-secret"));
  EXPECT_FALSE(logMentions("secret"));
}

TEST_F(AccountRequestsTest, ADeletionNeverTakesTheRepliesPlayer) {
  VumApp::SetPlayerData(std::make_shared<VumApp::PlayerData>("9", "old"));
  server.reply(API + "/user/delete", {200, R"({"s":203,"m":"x","player_data":{"id":"42","username":"ann"}})"});
  bool called = false;
  // called takes r.has_value(), so the wait ends only when the reply was read as a record, player
  // 42 included.
  app->DeleteUser("ann", "pw", [&](const std::optional<VumApp::UserLoginData>& r) { called = r.has_value(); });
  ASSERT_TRUE(runUntil([&] { return called; }));
  EXPECT_EQ(VumApp::playerData()->id, "9");
  EXPECT_EQ(storedSession(), "");
}

TEST_F(AccountRequestsTest, AReplyAfterThePanelWentStillReachesItsHandler) {
  VumApp::internetAvailable = true;
  server.reply(API + "/user/session", {200, R"({"s":201,"m":"ERROR_BLOCKED_USER"})", "application/json", 0.3});
  open(*login);
  type(*login->userNameField, "ann");
  type(*login->passwordField, "pw");
  tap(*login->loginButton);
  // No frame is run between the tap and this line, so the reply has to be handled while its panel
  // is inactive.
  login->object().setActive(false);
  ASSERT_TRUE(runUntil([&] { return alert->curretAlertType == EAlertType::Error; }));
  EXPECT_EQ(alertText(), "Too many tries. Please wait a few minutes and try again.");
}

}  // namespace
}  // namespace accounts_testing
