/*
 * Checks calls made to components by a method's name, either delayed on one component or sent at
 * once to an object or its whole subtree. A small component exposes two names and keeps what
 * reached it, which the tests read after stepping the world's frames. Names nobody exposes show up
 * only in the fixture's log.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class Target : public Component {
 public:
  Target() {
    expose("Hide", [this] { ++hides; });
    exposeWithArgument("Take", [this](const std::any& a) {
      // The pointer form of any_cast gives null for an argument of another type instead of
      // throwing, so such a call leaves the field as it was.
      if (auto* s = std::any_cast<std::string>(&a)) got = *s;
    });
  }
  int hides = 0;
  std::string got;
};

using CallByNameTest = testing_support::WorldTest;

TEST_F(CallByNameTest, DelayedCallFiresOnInactiveObject) {
  auto& o = world().create("o");
  auto& t = o.addComponent<Target>();
  t.invoke("Hide", 0.5);
  EXPECT_TRUE(t.isInvoking("Hide"));
  o.setActive(false);
  // The fixture's frames are 1/60 s, so a delay of 0.5 s falls due on the 30th frame, not the
  // 29th.
  frames(29);
  EXPECT_EQ(t.hides, 0);
  frame();
  EXPECT_EQ(t.hides, 1);
  EXPECT_FALSE(t.isInvoking("Hide"));
}

TEST_F(CallByNameTest, CancelRemovesEveryPendingCallOfThatComponentOnly) {
  auto& a = world().create("a").addComponent<Target>();
  auto& b = world().create("b").addComponent<Target>();
  a.invoke("Hide", 0.1);
  a.invoke("Hide", 0.2);
  b.invoke("Hide", 0.1);
  a.cancelInvoke();
  world().runFor(0.5);
  EXPECT_EQ(a.hides, 0);
  EXPECT_EQ(b.hides, 1);
}

TEST_F(CallByNameTest, UnknownMethodWarns) {
  auto& a = world().create("a").addComponent<Target>();
  a.invoke("Nope", 0);
  frame();
  EXPECT_TRUE(log().contains(LogLevel::Warning, "Nope"));
}

TEST_F(CallByNameTest, BroadcastReachesActiveDescendantsOnly) {
  auto& root = world().create("root");
  auto& r = root.addComponent<Target>();
  auto& on = world().create("on", &root);
  auto& onT = on.addComponent<Target>();
  auto& off = world().create("off", &root);
  auto& offT = off.addComponent<Target>();
  auto& deep = world().create("deep", &off);
  auto& deepT = deep.addComponent<Target>();
  off.setActive(false);
  root.broadcastMessage("Hide");
  EXPECT_EQ(r.hides, 1);
  EXPECT_EQ(onT.hides, 1);
  EXPECT_EQ(offT.hides, 0);
  // This object is active itself but sits under an inactive parent, which is enough to keep the
  // message from it.
  EXPECT_EQ(deepT.hides, 0);

  root.broadcastMessage("Take", std::string("hello"));
  EXPECT_EQ(onT.got, "hello");
}

TEST_F(CallByNameTest, SendMessageWithRequiredReceiver) {
  auto& o = world().create("o");
  auto& t = o.addComponent<Target>();
  o.sendMessage("Take", std::string("x"), true);
  EXPECT_EQ(t.got, "x");
  o.sendMessage("Missing", {}, false);
  // An empty log also shows that the delivered message before it reported nothing.
  EXPECT_TRUE(log().lines().empty());
  o.sendMessage("Missing", {}, true);
  EXPECT_TRUE(log().contains(LogLevel::Error, "Missing"));
}

}  // namespace
