/*
 * Checks the JSON form of the records exchanged with the server and kept on disk, and the requests
 * built for each endpoint. Reading is lenient about the order of members and about unknown or
 * missing ones, but throws ReadError when the text or a member has the wrong shape. Writing is
 * compared as exact text, so the order of members, the nulls and the lack of spaces are all fixed
 * here. The endpoint test compares method, path and form fields, without any network.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "platform/VumAppTypes.h"
#include "platform/VumEndpoints.h"

using engine::json::read;
using engine::json::ReadError;
using engine::json::write;
using R = Qerto::Framework::Managers::VumAppTypes;
namespace VumEndpoints = Qerto::Framework::Managers::VumEndpoints;

namespace {

// The three texts differ in order and in extra members, at the top level and inside player_data,
// yet must give equal records.
TEST(RecordTest, MembersReorderedUnknownOrMissingReadIntoTheSameRecord) {
  const std::vector<std::string> texts{
      R"({"s":200,"m":"LOGIN_OK","player_data":{"id":"12","username":"ann","edad":"7"}})",
      R"({"player_data":{"edad":"7","username":"ann","id":"12"},"m":"LOGIN_OK","s":200})",
      R"({"extra":[1,2],"s":200,"player_data":{"id":"12","avatar_url":"x","username":"ann","edad":"7"},"m":"LOGIN_OK","more":{}})",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto reply = read<R::UserLoginData>(text);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->s, 200);
    EXPECT_EQ(reply->m, "LOGIN_OK");
    ASSERT_TRUE(reply->player_data);
    EXPECT_EQ(reply->player_data->id, "12");
    EXPECT_EQ(reply->player_data->username, "ann");
    EXPECT_EQ(reply->player_data->edad, "7");
    // The third text has an avatar_url, which is an unknown member and must not be taken for
    // avatar.
    EXPECT_FALSE(reply->player_data->avatar);
    EXPECT_FALSE(reply->player_data->status);
  }

  // A reply with only its status is still a record; what is missing reads as none instead of
  // failing.
  auto bare = read<R::UserLoginData>(R"({"s":203})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->s, 203);
  EXPECT_FALSE(bare->m);
  EXPECT_FALSE(bare->player_data);

  auto noVersion = read<R::GameVersionUpdateData>(R"({"s":0,"m":"No hay version nueva"})");
  ASSERT_TRUE(noVersion);
  EXPECT_EQ(noVersion->m, "No hay version nueva");
  EXPECT_FALSE(noVersion->version);
}

TEST(RecordTest, EmptyTextGivesNoRecordAndAnythingButTheRecordIsAReadError) {
  // No text gives an empty result without throwing, so a caller can tell an empty body from a
  // broken one.
  EXPECT_FALSE(read<R::TrophiesData>(""));
  // A page in place of JSON, a list, a bare string, a number given as words, a string where a
  // record belongs, and a text cut off inside a string.
  for (const char* text : {"<html>Internal Server Error</html>", "[1,2]", "\"text\"", R"({"s":"two hundred"})",
                           R"({"player_data":"12"})", R"({"s":200,"m":"trunc)"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(read<R::UserLoginData>(text), ReadError);
  }
}

// Three states have to stay apart: a null inside a list, an empty list and a list that is missing.
TEST(RecordTest, ListsKeepNullElementsAndMissingListsStayNone) {
  auto reply = read<R::RecoverProcessBeginData>(
      R"({"s":800,"qs":[{"id":"3","question":"Pet?","status":"1"},null],"n1":[],"a1":[{"id":"9","answer":"Rex"}],"tq":1})");
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->qs);
  // The null counts as an element, so positions in the list match those in the text. Its place
  // holds none, and code that walks such a list must check each element before using it.
  ASSERT_EQ(reply->qs->size(), 2u);
  EXPECT_EQ((*reply->qs)[0]->question, "Pet?");
  EXPECT_FALSE((*reply->qs)[1]);
  ASSERT_TRUE(reply->n1);
  // n1 was sent as [] and is present but empty; n2 was not sent and is none.
  EXPECT_TRUE(reply->n1->empty());
  EXPECT_FALSE(reply->n2);
  EXPECT_EQ((*reply->a1)[0]->answer, "Rex");
  EXPECT_FALSE((*reply->a1)[0]->status);
  EXPECT_EQ(reply->tq, 1);

  // The same rule for versions: [null] is a list of one element without a value, so a list that is
  // not empty does not yet mean there is a version.
  auto version = read<R::GameVersionUpdateData>(R"({"s":0,"version":[null]})");
  ASSERT_TRUE(version && version->version);
  ASSERT_EQ(version->version->size(), 1u);
  EXPECT_FALSE(version->version->front());
}

TEST(RecordTest, GameSessionIsWrittenCompactInDeclarationOrder) {
  R::GameSessionData session;
  session.player_id = "12";
  session.game_id = 7;
  // The second entry has quotes, which must come out escaped.
  session.game_info = std::vector<std::string>{"level 1", "dijo \"hola\""};
  session.date_start = "2019-03-07 09:05:00";
  session.date_end = "2019-03-07 09:15:30";
  session.user_agent = "Linux 6.1";
  // An unset member is written as null, not left out, as game_data shows. Reordering the record's
  // members would change this text.
  EXPECT_EQ(write(session),
            R"({"player_id":"12","game_id":7,"game_info":["level 1","dijo \"hola\""],"game_data":null,)"
            R"("date_start":"2019-03-07 09:05:00","date_end":"2019-03-07 09:15:30","user_agent":"Linux 6.1"})");

  // Reading the text back turns the null into none again and removes the escapes.
  auto back = read<R::GameSessionData>(write(session));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->game_id, 7);
  EXPECT_EQ(back->game_info, session.game_info);
  EXPECT_FALSE(back->game_data);

  // The save takes the session's game_data and, as its date, the end of the session, not the
  // start. s and m are 0 and empty, as in a save made on the device.
  auto game = session.ToGameData();
  EXPECT_EQ(write(game), R"({"s":0,"m":"","game_data":null,"date_end":"2019-03-07 09:15:30"})");
}

TEST(RecordTest, NewBatchIsWrittenWithAnEmptySessionsArray) {
  // The list of a new batch exists from the start; were it none, the text would hold null instead
  // of [].
  EXPECT_EQ(write(R::ReportSessionsData{}), R"({"game_sessions":[]})");
  // A session with most of its members missing is accepted. Unlike the lists above, this one holds
  // the sessions directly, without an optional around each.
  auto batch = read<R::ReportSessionsData>(R"({"game_sessions":[{"player_id":"0","game_id":3,"game_info":[]}]})");
  ASSERT_TRUE(batch && batch->game_sessions);
  ASSERT_EQ(batch->game_sessions->size(), 1u);
  EXPECT_EQ(batch->game_sessions->front().game_id, 3);
}

// The credential is a member the maker's other apps ignore; those apps' own texts, without it,
// still read.
TEST(RecordTest, ActiveSessionTextNeverCarriesThePasswordAndCarriesTheCredential) {
  auto reply = read<R::UserLoginData>(
      R"({"s":200,"player_data":{"id":"12","username":"ann","password":"hunter2","status":"1"},"credential":"c0ffee"})");
  ASSERT_TRUE(reply && reply->player_data);
  EXPECT_EQ(reply->credential, "c0ffee");
  // The constructor takes the player's data but blanks the password, while the credential has to
  // be set separately.
  R::LoggedUserData logged(*reply->player_data, "2019-03-07 09:05:00");
  logged.credential = reply->credential;
  std::string text = write(logged);
  // The password is written as an empty string, where the avatar and edad, which were not sent,
  // are null.
  EXPECT_EQ(text, R"({"playerData":{"id":"12","username":"ann","password":"","avatar":null,"edad":null,"status":"1"},)"
                  R"("date_lastLogin":"2019-03-07 09:05:00","credential":"c0ffee"})");
  auto older = read<R::LoggedUserData>(R"({"playerData":{"id":"12"},"date_lastLogin":"2019-03-07 09:05:00"})");
  ASSERT_TRUE(older);
  EXPECT_FALSE(older->credential);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  // Reads back as an empty text and not as none, so the presence of the member does not mean that
  // a password is known.
  EXPECT_EQ(read<R::LoggedUserData>(text)->playerData->password, "");
}

TEST(RecordTest, EveryEndpointSendsItsFieldsInTheTableOrder) {
  using Form = VumEndpoints::FormFields;
  // A built request beside the method, path and form it must have.
  struct Case {
    VumEndpoints::Request request;
    VumEndpoints::Method method;
    std::string path;
    Form form;
  };
  using M = VumEndpoints::Method;
  // The registration values all differ, so two swapped arguments would show. Its flag is sent as
  // the word "False", with a capital. Both ways of ending a recovery share one path and are told
  // apart by tq, 1 or 2, which the builder adds itself. Numbers such as the game id are sent as
  // text.
  const std::vector<Case> cases{
      {VumEndpoints::UserLogin("u", "p"), M::POST, "/user/session", {{"us", "u"}, {"ps", "p"}}},
      {VumEndpoints::DeleteUser("u", "p"), M::POST, "/user/delete", {{"us", "u"}, {"ps", "p"}}},
      {VumEndpoints::UserRegistration("u", "a", "b", "2", "w", "1", "6", false),
       M::POST,
       "/user/register",
       {{"us", "u"}, {"psa", "a"}, {"psb", "b"}, {"qs", "2"}, {"aw", "w"}, {"gn", "1"}, {"ed", "6"}, {"pp", "False"}}},
      {VumEndpoints::PasswordResetStart("u"), M::POST, "/user/recover/begin", {{"us", "u"}}},
      {VumEndpoints::PasswordResetEndMethod1("u", "3", "w"),
       M::POST,
       "/user/recover/end",
       {{"us", "u"}, {"tq", "1"}, {"qs", "3"}, {"aw", "w"}}},
      {VumEndpoints::PasswordResetEndMethod2("u", "4", "5", "6"),
       M::POST,
       "/user/recover/end",
       {{"us", "u"}, {"tq", "2"}, {"a1", "4"}, {"a2", "5"}, {"a3", "6"}}},
      {VumEndpoints::PasswordReset("12", "n", "n"), M::POST, "/user/reset", {{"pi", "12"}, {"psa", "n"}, {"psb", "n"}}},
      {VumEndpoints::GetSecurityQuestions(), M::GET, "/catalog/question", {}},
      {VumEndpoints::GetTerms(), M::GET, "/catalog/terms", {}},
      {VumEndpoints::GetPrivacyPolicy(), M::GET, "/catalog/privacy", {}},
      {VumEndpoints::GetAppInfo("31"), M::GET, "/appinfo/31/summary", {}},
      {VumEndpoints::Recommendations("android", 7),
       M::POST,
       "/game/recomendations",
       {{"so", "android"}, {"game_id", "7"}}},
      {VumEndpoints::Trophies(7, "12"), M::POST, "/game/trophies", {{"game_id", "7"}, {"player_id", "12"}}},
      {VumEndpoints::ValidateVersion("ios", 7, "3.1"),
       M::POST,
       "/game/validate_version",
       {{"so", "ios"}, {"game_id", "7"}, {"version", "3.1"}}},
      {VumEndpoints::LoadGame("12", 7), M::POST, "/game/loadgame", {{"player_id", "12"}, {"game_id", "7"}}},
      {VumEndpoints::ReportSessions("{}"), M::POST, "/game/reportsessions", {{"game_sessions", "{}"}}},
  };
  // An endpoint added to the table without a case here fails the test.
  ASSERT_EQ(cases.size(), VumEndpoints::All().size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.request.method, c.method);
    EXPECT_EQ(c.request.path, c.path);
    EXPECT_EQ(c.request.form, c.form);
  }
}

}  // namespace
