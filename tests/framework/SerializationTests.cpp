/*
 * Checks the conversion between record structs and JSON text in both directions. Two nested
 * records cover strings, numbers, optionals and lists; one test writes and reads them back, one
 * reads text whose members differ from the record, and one separates absent text from malformed
 * text. Absent text gives an empty result, while malformed text throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "framework/QertoSerialization.h"

namespace {

struct Session {
  std::string game_id;
  std::string date_start;
  int seconds = 0;
  // The order of the names here is the order of the members in the written JSON.
  VUM_RECORD(Session, game_id, date_start, seconds)
};

struct Report {
  std::string player_id = "0";
  std::optional<std::string> token;
  std::vector<Session> sessions;
  std::optional<Session> current;
  VUM_RECORD(Report, player_id, token, sessions, current)
};

TEST(QertoSerialization, RoundTripsCompactJsonInFieldOrder) {
  Report r;
  r.player_id = "42";
  // The quote must come out escaped, while the two UTF-8 bytes of the accented letter pass through
  // unchanged.
  r.token = "t\"\xC3\xB1";
  r.sessions = {{"7", "2024-01-02 03:04:05", 61}};
  std::string text = QertoSerialization::ToJson(r);
  EXPECT_EQ(text,
            "{\"player_id\":\"42\",\"token\":\"t\\\"\xC3\xB1\",\"sessions\":[{\"game_id\":\"7\",\"date_start\":"
            "\"2024-01-02 03:04:05\",\"seconds\":61}],\"current\":null}");
  auto back = QertoSerialization::FromJson<Report>(text);
  ASSERT_TRUE(back);
  // The records define no equality, so the value read back is compared by writing it again.
  EXPECT_EQ(QertoSerialization::ToJson(*back), text);

  auto shared = QertoSerialization::FromJsonShared<Report>(text);
  ASSERT_TRUE(shared);
  EXPECT_EQ(QertoSerialization::ToJson(shared), text);
}

TEST(QertoSerialization, ReadsReorderedUnknownAndMissingMembers) {
  // The unknown members hold nested arrays and objects, so the reader has to skip whole values to
  // reach the members after them.
  auto r = QertoSerialization::FromJson<Report>(
      R"({"sessions":[{"seconds":5,"extra":[1,{"x":null}],"game_id":"3"}],"unknown":{"a":1},"player_id":"9"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->player_id, "9");
  EXPECT_FALSE(r->token);
  EXPECT_FALSE(r->current);
  ASSERT_EQ(r->sessions.size(), 1u);
  EXPECT_EQ(r->sessions[0].game_id, "3");
  EXPECT_EQ(r->sessions[0].date_start, "") << "a missing member keeps its default";
  EXPECT_EQ(r->sessions[0].seconds, 5);
}

TEST(QertoSerialization, NoTextGivesNoRecordAndAnyOtherTextThatIsNotTheRecordFails) {
  EXPECT_FALSE(QertoSerialization::FromJson<Report>(""));
  EXPECT_FALSE(QertoSerialization::FromJson<Report>(std::optional<std::string>()));
  EXPECT_FALSE(QertoSerialization::FromJson<Report>(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(QertoSerialization::FromJsonShared<Report>(""));
  EXPECT_EQ(QertoSerialization::ToJson(std::shared_ptr<Report>()), "");
  EXPECT_EQ(QertoSerialization::ToJson(std::optional<Report>()), "");
  // In turn: no JSON at all, text cut off inside the array, a root that is an array or a number,
  // and an object where sessions needs an array.
  for (std::string bad : {"<html><body>502 Bad Gateway</body></html>", R"({"player_id":"1","sessions":[)", "[]", "42",
                          R"({"sessions":{}})"})
    EXPECT_THROW(QertoSerialization::FromJson<Report>(bad), engine::json::ReadError) << bad;
}

}  // namespace
