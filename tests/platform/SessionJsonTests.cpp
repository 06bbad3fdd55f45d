// The sessions cache's own JSON writer and reader against the record serializer and reader: the
// same text for every session, and every cache text it does not read exactly left to the records.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "platform/SessionJson.h"
#include "platform/VumAppTypes.h"

namespace {

using Qerto::Framework::Managers::SessionJson;
using GameSessionData = Qerto::Framework::Managers::VumAppTypes::GameSessionData;
using ReportSessionsData = Qerto::Framework::Managers::VumAppTypes::ReportSessionsData;

// Built character by character because the set starts with NUL, which would end a string made from
// a plain literal.
std::string everyAsciiCharacter() {
  std::string text;
  for (int c = 0; c < 0x80; ++c) text += static_cast<char>(c);
  return text;
}

// The same text goes into a list entry, the game data and the end date, so that the string
// handling is exercised at three places in the record and not just in the large field.
GameSessionData sessionWith(const std::string& text, int gameId = 7) {
  GameSessionData s;
  s.player_id = "42";
  s.game_id = gameId;
  s.game_info = std::vector<std::string>{text, "level 2"};
  s.game_data = text;
  s.date_start = "2026-12-23 09:00:00";
  s.date_end = text;
  s.user_agent = "Linux 6.1 x86_64";
  return s;
}

// Texts around the places where the writer changes pace: runs of eight bytes, escapes, and UTF-8
// sequences at the edges of their ranges, each shifted across a run.
std::vector<GameSessionData> sessions() {
  // Seven texts at nine shifts make 63 sessions, and the five added below bring the total to 68.
  // Shifts 0 to 8 put a text at each offset within a run of eight bytes and once at the start of
  // the next run.
  std::vector<GameSessionData> out;
  for (const std::string& text :
       {std::string(), everyAsciiCharacter(), std::string("\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"),
        std::string("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"), std::string("1234567\xE2\x82\xAC") + "\"\\/",
        std::string(70000, 'g') + "\x1f\x7f", std::string("ñandú 😀 {\"a\":[\"b\\\\c\"]}\n\t\r\b\f")})
    for (size_t shift = 0; shift < 9; ++shift) out.push_back(sessionWith(std::string(shift, 'p') + text));
  out.push_back(sessionWith("x", INT_MIN));
  out.push_back(sessionWith("x", INT_MAX));
  out.push_back(sessionWith("x", 0));
  // Only the game id is set; the other fields keep their unset state, so the writer's output for
  // absent values is compared as well.
  GameSessionData nulls;
  nulls.game_id = -5;
  out.push_back(nulls);
  GameSessionData emptyList = sessionWith("x");
  // An empty list and an absent one are different values and must be written differently.
  emptyList.game_info = std::vector<std::string>{};
  out.push_back(emptyList);
  return out;
}

size_t utf16UnitsByteByByte(std::string_view utf8) {
  size_t units = 0;
  // Continuation bytes (10xxxxxx) count nothing, other bytes count one, and lead bytes from 0xF0
  // count one more for the surrogate pair. "ñ" (C3 B1) gives 1 and "😀" (F0 9F 98 80) gives 2.
  for (unsigned char c : utf8) units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  return units;
}

TEST(SessionJson, WritesWhatTheRecordSerializerWritesAndRefusesTextsThatAreNotUtf8) {
  for (const GameSessionData& s : sessions()) {
    const std::optional<SessionJson::Written> written = SessionJson::write(s);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->json, engine::json::write(s));
    EXPECT_EQ(written->utf16Units, utf16UnitsByteByByte(written->json));
  }
  // Covers the ways a sequence can be wrong: a stray continuation byte, overlong forms such as C0
  // 80, the surrogate ED A0 80, F4 90 80 80 beyond U+10FFFF, sequences that are cut off or
  // interrupted, and bytes that never occur in UTF-8.
  for (const char* notUtf8 : {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
                              "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE2\x82", "\xE2\x82x", "\xFF"}) {
    GameSessionData s = sessionWith("fine");
    // The ten digits put the bad bytes beyond the first run of eight, where a check of the opening
    // bytes alone would miss them. The list entry below has them at the very start instead.
    s.game_data = std::string("0123456789") + notUtf8;
    EXPECT_FALSE(SessionJson::write(s)) << notUtf8;
    s = sessionWith("fine");
    (*s.game_info)[1] = notUtf8;
    EXPECT_FALSE(SessionJson::write(s)) << notUtf8;
  }
}

TEST(SessionJson, ReadsBackEachSessionOfACacheTextAsWrittenAndNothingElse) {
  ReportSessionsData batch;
  batch.game_sessions = sessions();
  std::vector<std::string> read;
  // The callback receives a view, which is copied into a string at once because the texts are
  // compared after the reader has returned.
  ASSERT_TRUE(
      SessionJson::readWritten(engine::json::write(batch), [&](std::string_view json) { read.emplace_back(json); }));
  ASSERT_EQ(read.size(), batch.game_sessions->size());
  for (size_t k = 0; k < read.size(); ++k) EXPECT_EQ(read[k], engine::json::write((*batch.game_sessions)[k]));

  // Given a piece at a time, sessions, strings, escapes and sequences are cut anywhere.
  const std::string whole = engine::json::write(batch);
  // One byte at a time cuts at every possible place. Even the largest piece is shorter than one of
  // the sessions with 70,000 characters in three fields, so no size avoids a cut inside a session.
  for (size_t pieceBytes : {1, 2, 3, 5, 7, 64, 4096, 100000}) {
    std::vector<std::string> inPieces;
    SessionJson::WrittenReader reader([&](std::string_view json) { inPieces.emplace_back(json); });
    for (size_t at = 0; at < whole.size(); at += pieceBytes)
      ASSERT_TRUE(reader.add(std::string_view(whole).substr(at, pieceBytes))) << pieceBytes << " " << at;
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(inPieces, read) << pieceBytes;
  }

  // An empty batch is a valid text of this writer: it is accepted without a call for any session.
  EXPECT_TRUE(SessionJson::readWritten("{\"game_sessions\":[]}", [](std::string_view) { FAIL(); }));

  // Texts the record reader takes (or refuses) but that this writer never makes: they go to it.
  const std::string one = engine::json::write(sessionWith("x", 12));
  // Replaces the first match only. For "12" that has to be the game id, since the dates contain
  // the same digits. A pattern that does not occur makes replace throw, so a case cannot pass by
  // testing an unchanged text.
  const auto withSession = [&](const std::string& from, const std::string& to) {
    std::string text = one;
    text.replace(text.find(from), from.size(), to);
    return "{\"game_sessions\":[" + text + "]}";
  };
  // Much of this is valid JSON in a different spelling, such as extra spaces, "12.0" or an escaped
  // slash. Accepting it would hand on text that differs from what the writer produces. The numbers
  // 2147483648 and -2147483649 lie one step outside the range of int.
  const std::string others[] = {
      "{\"game_sessions\": []}",
      "{\"game_sessions\":null}",
      "{\"game_sessions\":[]} ",
      "{\"game_sessions\":[]}x",
      "{\"game_sessions\":[" + one + "," + one + "],\"other\":1}",
      "{\"game_sessions\":[" + one + "," + "]}",
      "{\"game_sessions\":[" + one,
      withSession("12", "012"),
      withSession("12", "-0"),
      withSession("12", "12.0"),
      withSession("12", "1e1"),
      withSession("12", "2147483648"),
      withSession("12", "-2147483649"),
      withSession("12", "true"),
      withSession("\"x\"", "\"\\/\""),
      withSession("\"x\"", "\"\\u00e9\""),
      withSession("\"x\"", "\"\\u000A\""),
      withSession("\"x\"", "\"\\u000a\""),
      withSession("\"x\"", "\"\\u0020\""),
      withSession("\"x\"", "\"\\x\""),
      withSession("\"x\"", "\"\x01\""),
      withSession("\"x\"", "\"\xC0\x80\""),
      withSession("\"x\"", "\"x"),
      withSession("\"player_id\"", " \"player_id\""),
      withSession(",\"user_agent\"", ",\"extra\":1,\"user_agent\""),
      withSession("{\"player_id\":\"42\",", "{"),
      withSession("[\"x\",\"level 2\"]", "[\"x\",1]"),
      withSession("[\"x\",\"level 2\"]", "[\"x\",]"),
  };
  for (const std::string& text : others) {
    EXPECT_FALSE(SessionJson::readWritten(text, [](std::string_view) {})) << text;
    SessionJson::WrittenReader reader([](std::string_view) {});
    bool taken = true;
    // Stops feeding after the first refusal. Refusal may come from add() or, for a text that
    // merely ends too early, from finish(), so the two results are judged together.
    for (char c : text) taken = taken && reader.add(std::string_view(&c, 1));
    EXPECT_FALSE(taken && reader.finish()) << text;
  }
}

TEST(SessionJson, CountsUtf16UnitsAsTheBytesSay) {
  const std::string text = "abc ñ € 😀 \xF4\x8F\xBF\xBF" + everyAsciiCharacter() + "ñ😀😀";
  // Start and length ignore character boundaries on purpose. The count must go by the bytes even
  // for a cut sequence: the first half of "ñ" gives 1 and the second 0, so the counts of pieces
  // add up to that of the whole.
  for (size_t from = 0; from < 9; ++from)
    for (size_t length = 0; from + length <= text.size(); length += 3) {
      const std::string_view part = std::string_view(text).substr(from, length);
      EXPECT_EQ(SessionJson::utf16Units(part), utf16UnitsByteByByte(part)) << from << " " << length;
    }
}

}  // namespace
