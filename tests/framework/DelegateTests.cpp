/*
 * Checks a callback type that can hold a free function, a lambda, a std::function or a method on
 * an object. Targets record their calls in a shared list or in their own fields, which the tests
 * compare after invoking. The remaining tests cover empty callbacks and one whose component has
 * been destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "framework/SimpleDelegate.h"
#include "tests/support/WorldFixture.h"

using Qerto::Framework::Delegates::SimpleDelegate;

namespace {

// Global because the free functions below have no object to record into. The fixture clears it
// before each test.
std::vector<std::string> calls;

void freeNoArgs() { calls.push_back("free"); }
void freeTwo(const std::string& s, int n) { calls.push_back("free " + s + " " + std::to_string(n)); }

class Panel : public engine::Component {
 public:
  void OnReply(const std::string& text) { calls.push_back("panel " + text); }
};

struct Plain {
  int seen = 0;
  void Take(int n, double) { seen += n; }
};

class DelegateTest : public testing_support::WorldTest {
 protected:
  DelegateTest() { calls.clear(); }
};

TEST_F(DelegateTest, HoldsOneTargetOfEachKind) {
  SimpleDelegate<> f(freeNoArgs);
  SimpleDelegate<> fp(&freeNoArgs);
  int captured = 0;
  SimpleDelegate<int> lambda([&](int n) { captured = n; });
  SimpleDelegate<const std::string&, int> two(freeTwo);
  auto& panel = world().create("p").addComponent<Panel>();
  // The callback's parameter is a std::string while the method takes a const reference, so the
  // types need not be identical.
  SimpleDelegate<std::string> method(&panel, &Panel::OnReply);
  auto plain = std::make_shared<Plain>();
  // The target is held through a shared pointer here, unlike the component, which is given as a
  // raw pointer.
  SimpleDelegate<int, double> shared(plain, &Plain::Take);

  for (auto* d : {&f, &fp}) ASSERT_TRUE(*d);
  f();
  fp.Invoke();
  lambda(7);
  two("a", 2);
  method("ok");
  shared(3, 0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"free", "free", "free a 2", "panel ok"}));
  EXPECT_EQ(captured, 7);
  EXPECT_EQ(plain->seen, 3);
}

TEST_F(DelegateTest, EmptyCallbacksTestFalseAndThrowWhenInvokedAnyway) {
  // Typed nulls choose the same constructors as real targets, so those must notice the null
  // themselves.
  void (*none)() = nullptr;
  Panel* noPanel = nullptr;
  std::vector<SimpleDelegate<>> empties{SimpleDelegate<>(), SimpleDelegate<>(nullptr), SimpleDelegate<>(none),
                                        SimpleDelegate<>(std::function<void()>())};
  for (auto& d : empties) {
    EXPECT_FALSE(d);
    EXPECT_TRUE(d == nullptr);
    // Calling an empty callback throws the same exception as an empty std::function.
    EXPECT_THROW(d(), std::bad_function_call);
  }
  EXPECT_FALSE((SimpleDelegate<std::string>(noPanel, &Panel::OnReply)));
}

TEST_F(DelegateTest, ACallbackToADestroyedComponentIsNotCalledAndSaysSo) {
  auto& panel = world().create("p").addComponent<Panel>();
  SimpleDelegate<std::string> d(&panel, &Panel::OnReply);
  // The component is gone at once, without a frame, while the callback still refers to it.
  world().destroyImmediate(panel.object());
  ASSERT_TRUE(d) << "the callback itself is still set";
  d("late");
  // The late call neither throws nor reaches the method, and the warning is the only trace it
  // leaves.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log().contains(engine::LogLevel::Warning, "Panel was not called"));
}

}  // namespace
