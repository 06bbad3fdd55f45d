/*
 * Checks how structs listed in VUM_RECORD are written to and read from JSON text. Writing follows
 * the listed order and leaves nothing out. Reading accepts members in another order, skips unknown
 * ones and keeps defaults for absent ones, while text that does not fit the record throws
 * ReadError.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace {

struct Inner {
  int n = 7;
  VUM_RECORD(Inner, n)
};

// The defaults of id and count are neither empty nor zero, so a member left alone can be told from
// one that was reset.
struct Outer {
  std::string id = "0";
  std::optional<std::string> name;
  int count = 3;
  std::vector<Inner> items;
  std::optional<Inner> extra;
  std::optional<std::vector<std::string>> tags;
  VUM_RECORD(Outer, id, name, count, items, extra, tags)
};

TEST(RecordJson, WritesCompactInDeclarationOrder) {
  Outer o;
  o.id = "12";
  o.name = "Ana";
  o.items = {{1}, {2}};
  EXPECT_EQ(engine::json::write(o),
            R"({"id":"12","name":"Ana","count":3,"items":[{"n":1},{"n":2}],"extra":null,"tags":null})");
}

TEST(RecordJson, ReadsReorderedUnknownAndMissingMembers) {
  auto o = engine::json::read<Outer>(R"({"tags":["a"],"zzz":{"deep":[1]},"items":[{"n":5,"x":1}],"id":"9"})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->id, "9");
  EXPECT_FALSE(o->name.has_value());
  EXPECT_EQ(o->count, 3) << "missing members keep their defaults";
  ASSERT_EQ(o->items.size(), 1u);
  EXPECT_EQ(o->items[0].n, 5);
  ASSERT_TRUE(o->tags);
  EXPECT_EQ(*o->tags, std::vector<std::string>{"a"});

  // Outer is compared through its written text, which also shows that the nulls written for empty
  // optionals can be read back.
  auto round = engine::json::read<Outer>(engine::json::write(*o));
  EXPECT_EQ(engine::json::write(*round), engine::json::write(*o));
}

// Empty text is a valid "nothing" and does not throw. A bare null does throw, unlike a null member
// inside an object.
TEST(RecordJson, EmptyTextGivesNoRecordAndAnythingElseThatIsNotTheRecordFails) {
  EXPECT_FALSE(engine::json::read<Outer>("").has_value());
  for (const char* bad : {"<html>error</html>", R"({"id":"1",)", "[1,2]", "\"text\"", "null", R"({"count":"many"})"}) {
    EXPECT_THROW(engine::json::read<Outer>(bad), engine::json::ReadError) << bad;
  }
}

TEST(RecordJson, NullMembersLeaveDefaultsOrClearOptionals) {
  auto o = engine::json::read<Outer>(R"({"id":null,"name":null,"extra":{"n":1}})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->id, "0");
  EXPECT_FALSE(o->name);
  ASSERT_TRUE(o->extra);
  EXPECT_EQ(o->extra->n, 1);
}

}  // namespace
