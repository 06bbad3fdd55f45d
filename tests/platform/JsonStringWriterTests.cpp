// The sessions cache's string writer against the JSON library's own: the same bytes for every
// text it takes, the same UTF-16 size, and no text taken that the library would have to repair;
// with the vector check of long texts where the processor has it, and without.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "platform/JsonStringWriter.h"
#include "platform/Utf8VectorCheck.h"

namespace {

using Qerto::Framework::Managers::JsonStringWriter;
using Qerto::Framework::Managers::Utf8VectorCheck;

std::string libraryString(const std::string& text) {
  return engine::json::Value(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

size_t unitsInUtf16(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  return units;
}

// Each text on its own and behind runs of letters that put it across the edges of the writer's
// words (8 bytes), blocks (64) and pieces (1024), once with the run plain (the writer copies it
// whole) and once after a quote (the writer goes through its table from the start).
std::vector<std::string> placed(const std::string& text) {
  std::vector<std::string> out;
  for (size_t before : {0, 1, 3, 7, 8, 9, 15, 57, 60, 63, 64, 65, 1017, 1020, 1023, 1024, 1025})
    for (const char* lead : {"", "\""}) {
      out.push_back(lead + std::string(before, 'p') + text);
      out.push_back(lead + std::string(before, 'p') + text + std::string(70, 'q'));
    }
  return out;
}

const std::string CONTROLS = [] {
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls += c;
  return controls;
}();

std::string denseMix(size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "{\"k\":\"v\\\\\"}\n\t\x01\u00e9\u20ac\U0001F600/\x7f";
  return text;
}

using Append = bool (*)(std::string&, std::string_view, size_t&);
const Append APPENDS[] = {&JsonStringWriter::append, &JsonStringWriter::appendPortably};

std::vector<std::string> utf8Texts() {
  std::vector<std::string> texts = {"", "\"", "\\", "/", "\x7f", "\"\\/\"\\\\", "plain words", denseMix(3000)};
  for (char c : CONTROLS) texts.emplace_back(1, c);
  texts.push_back(CONTROLS);
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  texts.push_back(ascii);
  // The edges of each sequence length, around the surrogates, and a run of long sequences.
  for (const char* sequence : {"\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xEE\x80\x80",
                               "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"})
    texts.emplace_back(sequence);
  texts.push_back("ñandú € 😀😀😀 \xF4\x8F\xBF\xBF\"");
  return texts;
}

// Stray continuations, overlong forms, surrogates, beyond U+10FFFF, bytes never in UTF-8, and
// sequences cut short by the end, by a letter or by an escape.
const char* const NOT_UTF8[] = {"\x80",
                                "\xBF",
                                "\xC0\x80",
                                "\xC1\xBF",
                                "\xE0\x9F\xBF",
                                "\xED\xA0\x80",
                                "\xED\xBF\xBF",
                                "\xF0\x8F\xBF\xBF",
                                "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80",
                                "\xF8\x88\x80\x80\x80",
                                "\xFF",
                                "\xC3",
                                "\xE2\x82",
                                "\xF0\x9F\x98",
                                "\xE2\x82x",
                                "\xF0\x9F\x98\n",
                                "\xC3\"",
                                "\xC3\xA9\xA9"};

TEST(JsonStringWriter, WritesEveryTextAsTheJsonLibraryDoes) {
  for (const Append append : APPENDS)
    for (const std::string& text : utf8Texts())
      for (const std::string& t : placed(text)) {
        std::string out = "[1,";
        size_t beyond = 100;
        ASSERT_TRUE(append(out, t, beyond)) << libraryString(t);
        const std::string expected = libraryString(t);
        ASSERT_EQ(out, "[1," + expected);
        EXPECT_EQ(beyond - 100, expected.size() - unitsInUtf16(expected)) << expected;
      }
}

TEST(JsonStringWriter, RefusesTextsThatAreNotUtf8AndLeavesTheStringAsItWas) {
  for (const Append append : APPENDS)
    for (const char* notUtf8 : NOT_UTF8)
      for (const std::string& t : placed(notUtf8)) {
        std::string out = "kept";
        size_t beyond = 7;
        EXPECT_FALSE(append(out, t, beyond)) << libraryString(t);
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(beyond, 7u);
      }
}

// The vector check on its own, for texts of any length and at every place in its 32-byte chunks.
TEST(JsonStringWriter, VectorCheckTellsCountsAndFindsTheFirstEscapeAsTheWriterDoes) {
  if (!Utf8VectorCheck::available()) GTEST_SKIP() << "no vector instructions here";
  std::vector<std::string> texts = utf8Texts();
  texts.insert(texts.end(), std::begin(NOT_UTF8), std::end(NOT_UTF8));
  for (const std::string& text : texts)
    for (size_t before = 0; before < 40; ++before) {
      const std::string t = std::string(before, 'p') + text;
      std::string out;
      size_t beyond = 0;
      const bool utf8 = JsonStringWriter::appendPortably(out, t, beyond);
      const std::optional<Utf8VectorCheck::Checked> checked = Utf8VectorCheck::check(t);
      ASSERT_EQ(checked.has_value(), utf8) << libraryString(t);
      if (!utf8) continue;
      EXPECT_EQ(checked->bytesBeyondUtf16Units, beyond) << libraryString(t);
      EXPECT_EQ(checked->firstToEscape, std::min(t.find_first_of(std::string("\"\\", 2) + CONTROLS), t.size()))
          << libraryString(t);
    }
}

}  // namespace
