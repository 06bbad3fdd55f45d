/*
 * Checks how catalogue answers are fetched, cached and used again when the API is unreachable. A
 * test scripts an answer, fetches it, switches to unreachable addresses and fetches again, then
 * compares the records, the cache entry and the log. Readable answers replace the cached text,
 * while empty or unreadable ones leave it alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "framework/QertoSerialization.h"
#include "platform/VumCache.h"
#include "tests/accounts/AccountsFixture.h"

namespace accounts_testing {
namespace {

using Qerto::Framework::Managers::VumCache;

// The null entry counts as an element: the list is expected to have three, so code that walks it
// has to allow for a null one.
constexpr const char* kQuestions =
    R"({"s":400,"m":"OK","cat_question":[{"id":"1","question":"Pet?","status":"1"},{"id":"2","question":"Town?","status":"0"},null]})";

class CatalogTest : public AccountsWorld {
 protected:
  // Fetches the questions and waits for the callback.
  std::optional<VumApp::SecurityCuestionData> questions() {
    // The outer optional says whether the callback ran, the inner one whether it brought a record.
    // Shared ownership keeps it alive for a callback that comes after the wait has given up.
    auto result = std::make_shared<std::optional<std::optional<VumApp::SecurityCuestionData>>>();
    app->GetSecurityQuestions([result](std::optional<VumApp::SecurityCuestionData> r) { *result = std::move(r); });
    EXPECT_TRUE(runUntil([&] { return result->has_value(); }));
    // A timeout also ends as "no record", but the expectation above has then already failed the
    // test.
    return result->value_or(std::nullopt);
  }
  // Only the configured addresses change, so replies scripted earlier are still there after
  // serverUp.
  void serverDown() { configure(false, false); }
  void serverUp() { configure(true, true); }
};

TEST_F(CatalogTest, OnlineOnceThenOfflineGivesExactlyTheRecordLastReceived) {
  server.reply(API + "/catalog/question", {200, kQuestions});
  auto online = questions();
  ASSERT_TRUE(online);
  EXPECT_TRUE(log().contains("Security questions updated from server."));
  EXPECT_EQ(VumCache::GetString("SecurityQuestion", ""), kQuestions) << "the reply text as it came";
  EXPECT_EQ(server.requestsTo(API + "/catalog/question")[0].method, "GET");
  EXPECT_EQ(server.requestsTo(API + "/catalog/question")[0].header("X-vumvumvum-app-token"), TEST_APP_TOKEN);

  serverDown();
  auto offline = questions();
  ASSERT_TRUE(offline);
  EXPECT_TRUE(log().contains("Using cached version for Security questions."));
  // Comparing the JSON covers all serialised fields at once; the checks below make sure the two
  // are not merely equal and empty.
  EXPECT_EQ(QertoSerialization::ToJson(*offline), QertoSerialization::ToJson(*online));
  EXPECT_EQ(offline->s, 400);
  EXPECT_EQ(offline->m, "OK");
  ASSERT_TRUE(offline->cat_question && offline->cat_question->size() == 3);
  EXPECT_EQ((*offline->cat_question)[1]->status, "0");
}

// Unlike an unreadable answer online, this gives a record, so a caller has to look at its fields:
// s is 0, and the message and the list are absent.
TEST_F(CatalogTest, NothingCachedGivesAnEmptyRecordOffline) {
  serverDown();
  auto record = questions();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->s, 0);
  EXPECT_FALSE(record->m);
  EXPECT_FALSE(record->cat_question);
  EXPECT_TRUE(log().contains("Using a clear version for Security questions."));
}

// What counts is whether the answer can be read, not its s: the 401 record pushes out the good
// questions and is what offline use then gets.
TEST_F(CatalogTest, AnIncompleteAddressAnswerReplacesAGoodCachedCopy) {
  server.reply(API + "/catalog/question", {200, kQuestions});
  ASSERT_TRUE(questions());
  server.reply(API + "/catalog/question", {200, R"({"s":401,"m":"INCOMPLETE"})"});
  auto refused = questions();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->s, 401);
  serverDown();
  auto offline = questions();
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->s, 401) << "the later answer is the one kept";
  EXPECT_FALSE(offline->cat_question);
}

TEST_F(CatalogTest, EmptyOrUnreadableAnswersGiveNoRecordAndKeepTheCachedCopy) {
  server.reply(API + "/catalog/question", {200, kQuestions});
  ASSERT_TRUE(questions());
  // An empty body, text that is not JSON, a string where s needs a number, and an array where an
  // object is needed.
  for (const char* body : {"", "<html>maintenance</html>", R"({"s":"four hundred"})", "[1,2]"}) {
    SCOPED_TRACE(body);
    server.reply(API + "/catalog/question", {200, body});
    EXPECT_FALSE(questions()) << "called back with no record";
    EXPECT_EQ(VumCache::GetString("SecurityQuestion", ""), kQuestions);
  }
  // The log is not cleared between the bodies, so this shows that at least one was reported, not
  // which.
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Wrong string coming from the server for Security questions"));
}

TEST_F(CatalogTest, AnUnreadableCachedCopyCountsAsNothingCached) {
  // Written straight into the cache, because an unreadable reply would not be stored.
  VumCache::SetString("SecurityQuestion", "{broken");
  serverDown();
  auto record = questions();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->s, 0);
  EXPECT_TRUE(log().contains("Using a clear version for Security questions."));
}

TEST_F(CatalogTest, TermsAndPrivacyUseTheirOwnEntriesAndOnlyFailedTermsLogTheErrorNote) {
  server.reply(API + "/catalog/terms", {200, R"({"s":400,"m":"OK","terms":"es","terms_en":"en","terms_fr":"fr"})"});
  server.reply(API + "/catalog/privacy", {200, R"({"s":400,"m":"OK","privacy":"p-es"})"});
  std::optional<VumApp::TermsData> terms;
  std::optional<VumApp::PrivacyData> privacy;
  int replies = 0;
  // Both fetches are under way together and share one counter, so the order of their replies does
  // not matter.
  app->GetTerms([&](const std::optional<VumApp::TermsData>& r) {
    terms = r;
    ++replies;
  });
  app->GetPrivacyPolicy([&](const std::optional<VumApp::PrivacyData>& r) {
    privacy = r;
    ++replies;
  });
  ASSERT_TRUE(runUntil([&] { return replies == 2; }));
  EXPECT_TRUE(log().contains("Terms updated from server."));
  EXPECT_TRUE(log().contains("Privacy Policy updated from server."));
  EXPECT_EQ(log().count("Entra en error != null"), 0u);

  app->debug = false;
  serverDown();
  // Left at 2, the counter would end the next wait at once, and the old records could satisfy the
  // checks meant for the cached ones.
  replies = 0;
  terms.reset();
  privacy.reset();
  app->GetTerms([&](const std::optional<VumApp::TermsData>& r) {
    terms = r;
    ++replies;
  });
  app->GetPrivacyPolicy([&](const std::optional<VumApp::PrivacyData>& r) {
    privacy = r;
    ++replies;
  });
  ASSERT_TRUE(runUntil([&] { return replies == 2; }));
  EXPECT_EQ(terms->terms_fr, "fr");
  EXPECT_EQ(privacy->privacy, "p-es");
  // Both fetches fail in this round, yet the count is 1, which shows that the privacy fetch does
  // not write the note.
  EXPECT_EQ(log().count("Entra en error != null"), 1u) << "written without debug, for the terms only";
  EXPECT_FALSE(log().contains("Using cached version for Terms.")) << "debug lines only with debug";
}

}  // namespace
}  // namespace accounts_testing
