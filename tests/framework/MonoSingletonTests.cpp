/*
 * Checks how manager components become the single registered instance of their class, and how a
 * plain singleton is shared and dropped. An instance can be registered by a component's creation
 * step or by the first read, which searches the world and makes one if none is found. The tests
 * count Init calls to tell these two ways apart. Registration is class state, so quitting,
 * destroying a duplicate and resetting that state all change what the next read gives.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "framework/QertoMonoSingleton.h"
#include "framework/QertoSingleton.h"
#include "tests/support/WorldFixture.h"

namespace Qerto::Framework::Managers {

// A manager like the platform's: counts its Init calls.
class TestManager : public Qerto::Framework::Utils::QertoMonoSingleton<TestManager> {
 public:
  // Shows which path registered the instance, since the creation step and the look-up can each
  // call Init.
  int inits = 0;
  void Init() override { ++inits; }
  // Asks without calling Instance(), which could itself register a component and so change the
  // answer.
  bool registered() const { return isRegisteredInstance(); }
};

// A second manager class: its registration is its own.
class OtherManager : public Qerto::Framework::Utils::QertoMonoSingleton<OtherManager> {};

}  // namespace Qerto::Framework::Managers

namespace {

using engine::LogLevel;
using Qerto::Framework::Managers::OtherManager;
using Qerto::Framework::Managers::TestManager;

// The two messages below are built from this, and globals in one file are initialized from top to
// bottom, so it has to stay above them.
const std::string kFullName = "Qerto.Framework.Managers.TestManager";
const std::string kDuplicateError = "[Singleton " + kFullName + "] Something went wrong, more than 1 instance found!";
const std::string kQuitWarning = "[Singleton] Instance '" + kFullName +
                                 "' already destroyed on application quit. Won't create again - returning null.";

class MonoSingletonTest : public testing_support::WorldTest {};

TEST_F(MonoSingletonTest, FirstReadWithoutAComponentMakesOneOnItsOwnObjectAndInitsItTwice) {
  TestManager* made = TestManager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object().name(), "Instance of " + kFullName);
  EXPECT_EQ(made->inits, 2) << "once from its creation step, once from the look-up";
  EXPECT_EQ(TestManager::Instance(), made);
  EXPECT_EQ(made->inits, 2) << "later reads neither search nor call Init";
  EXPECT_EQ(world().findObjectsOfType<TestManager>().size(), 1u);
  // Reading the other class makes its own instance and leaves the count for this one at 1.
  EXPECT_NE(OtherManager::Instance(), nullptr);
  EXPECT_EQ(world().findObjectsOfType<TestManager>().size(), 1u) << "each class has its own registration";
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(MonoSingletonTest, PlacedComponentIsFoundBeforeItsCreationStepAndInitedOnce) {
  TestManager* foundInLoad = nullptr;
  world().registerScene(0, [&](engine::World& w) {
    w.create("Managers").addComponent<TestManager>();
    // A neighbour asks for the manager while the scene is being built.
    foundInLoad = TestManager::Instance();
    EXPECT_NE(foundInLoad, nullptr);
    // Creation steps wait until the scene function has returned, so the look-up gets to the
    // component first and calls Init.
    EXPECT_FALSE(foundInLoad->isCreated());
    EXPECT_EQ(foundInLoad->inits, 1);
  });
  world().loadScene(0);
  ASSERT_NE(foundInLoad, nullptr);
  EXPECT_TRUE(foundInLoad->isCreated());
  EXPECT_EQ(foundInLoad->inits, 1) << "its creation step found it registered and did nothing";
  EXPECT_EQ(foundInLoad->object().name(), "Managers");
  EXPECT_EQ(TestManager::Instance(), foundInLoad);
}

TEST_F(MonoSingletonTest, CreatedComponentRegistersItselfAndADuplicateStaysUnregistered) {
  // Outside a scene load the creation step runs as soon as the component is added, which is why
  // Init has already been counted without a read.
  auto& first = world().create("a").addComponent<TestManager>();
  auto& second = world().create("b").addComponent<TestManager>();
  EXPECT_EQ(first.inits, 1);
  EXPECT_EQ(second.inits, 0);
  EXPECT_TRUE(first.registered());
  EXPECT_FALSE(second.registered());
  EXPECT_EQ(TestManager::Instance(), &first);
  EXPECT_TRUE(log().lines().empty()) << "a registered instance is not searched again";
}

TEST_F(MonoSingletonTest, TwoPlacedComponentsAreReportedAndTheFirstIsUsedWithoutInit) {
  TestManager* got = nullptr;
  world().registerScene(0, [&](engine::World& w) {
    auto& hidden = w.create("inactive");
    // Switched off before the component is added, so it is inactive from the start and the search
    // passes over it.
    hidden.setActive(false);
    hidden.addComponent<TestManager>();  // not active, so not counted
    w.create("first").addComponent<TestManager>();
    w.create("second").addComponent<TestManager>();
    // Two active components are found. The first is registered and an error logged, but Init is
    // left out, unlike when one is found.
    got = TestManager::Instance();
  });
  world().loadScene(0);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->object().name(), "first");
  EXPECT_EQ(got->inits, 0) << "neither the look-up nor its creation step called Init";
  EXPECT_EQ(world().find("second")->getComponent<TestManager>()->inits, 0);
  EXPECT_EQ(log().texts(LogLevel::Error), std::vector<std::string>{kDuplicateError});
  // The argument includes inactive objects, so all three are counted.
  EXPECT_EQ(world().findObjectsOfType<TestManager>(true).size(), 3u) << "nothing is made or destroyed";
  EXPECT_EQ(TestManager::Instance(), got);
  EXPECT_EQ(log().count(kDuplicateError), 1u) << "a registered instance is not searched again";
}

TEST_F(MonoSingletonTest, DestroyingADuplicateClearsTheRegistrationAndTheNextReadSearchesAgain) {
  auto& first = world().create("a").addComponent<TestManager>();
  auto& duplicate = world().create("b").addComponent<TestManager>();
  ASSERT_EQ(TestManager::Instance(), &first);
  // This only marks the object: it goes away during the next frame, unlike with destroyImmediate.
  world().destroy(duplicate.object());
  frame();
  // The registration is lost although the destroyed component never held it. The registered one
  // still exists, so the next read finds it again.
  EXPECT_FALSE(first.registered());
  TestManager* again = TestManager::Instance();
  EXPECT_EQ(again, &first);
  // One call came from the creation step and one from the new search.
  EXPECT_EQ(first.inits, 2) << "the search found the one left and called Init";
  EXPECT_TRUE(first.registered());

  // No component is left now, so the read makes a new one on its own object.
  world().destroyImmediate(first.object());
  TestManager* fresh = TestManager::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->object().name(), "Instance of " + kFullName);
}

TEST_F(MonoSingletonTest, AfterTheQuitStepEveryReadGivesNoneWithAWarning) {
  TestManager* m = TestManager::Instance();
  ASSERT_NE(m, nullptr);
  world().quit();
  EXPECT_EQ(TestManager::Instance(), nullptr);
  // Read twice to show that the warning is repeated on each read, not given once.
  EXPECT_EQ(TestManager::Instance(), nullptr);
  EXPECT_EQ(log().texts(LogLevel::Warning), (std::vector<std::string>{kQuitWarning, kQuitWarning}));
  EXPECT_TRUE(world().roots().empty()) << "nothing is made again";

  // The quit mark is class state, so a reset clears it and reading makes instances again.
  engine::StaticState::resetAll();
  EXPECT_NE(TestManager::Instance(), nullptr) << "a reset of class state starts a new run";
}

TEST_F(MonoSingletonTest, QuitOfOneManagerClassLeavesTheOthersAlone) {
  TestManager::Instance();
  auto& otherHolder = world().create("other");
  // Must come before the component is added: on an active object the creation step would run at
  // once.
  otherHolder.setActive(false);
  otherHolder.addComponent<OtherManager>();  // never created, so it gets no quit step
  world().quit();
  EXPECT_EQ(TestManager::Instance(), nullptr);
  EXPECT_NE(OtherManager::Instance(), nullptr);
}

struct Counter : Qerto::Framework::Utils::QertoSingleton<Counter> {
  int value = 0;
};

TEST_F(MonoSingletonTest, PlainSingletonIsSharedUntilDestroyOnAnyObjectOfItsClass) {
  auto a = Counter::Instance();
  a->value = 5;
  EXPECT_EQ(Counter::Instance(), a);
  Counter unrelated;
  // Destroy acts on the class, not the object it is called on, so it drops the shared instance
  // that a also holds.
  unrelated.Destroy();  // on an object that was never the instance
  auto b = Counter::Instance();
  EXPECT_NE(b, a);
  EXPECT_EQ(b->value, 0);
  // The handle in a keeps the old object alive, so its value can still be read.
  EXPECT_EQ(a->value, 5) << "the old object itself is left alone";
  b->Destroy();
  EXPECT_NE(Counter::Instance(), b);
}

}  // namespace
