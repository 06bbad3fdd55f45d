/*
 * Checks that searching a World by component type gives the right answer after each kind of change
 * to the hierarchy. One test applies a list of changes and compares each search with a plain walk
 * of the tree, which serves as the reference. The other has a component search for its own type
 * from inside its steps, to show that a change is already visible to the steps it causes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class Probe : public Component {};
// Searches for Probe must return this too, as the walk's dynamic_cast does.
class DerivedProbe : public Probe {};

// What a search by type must find: a walk of the hierarchy as it stands, depth first, casting
// every live component.
std::vector<Probe*> walk(const World& world, bool includeInactive) {
  std::vector<Probe*> out;
  std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
    // Returning here skips the children as well, which is right because nothing below an inactive
    // object is active in the hierarchy.
    if (!includeInactive && !o.activeInHierarchy()) return;
    for (auto& c : o.components())
      if (c->isAliveForRefs())
        if (auto* p = dynamic_cast<Probe*>(c.get())) out.push_back(p);
    // An object's own components come before those of its children, and this order is part of the
    // expected answer.
    for (auto& child : o.children()) visit(*child);
  };
  for (auto& root : world.roots()) visit(*root);
  return out;
}

using TypeSearchTest = testing_support::WorldTest;

// The answers are kept between searches, so every change that moves, adds, removes, activates or
// deactivates must show in the next one.
TEST_F(TypeSearchTest, FollowsEveryChangeOfTheHierarchyAndItsComponents) {
  SceneObject& a = world().create("a");
  SceneObject& b = world().create("b", &a);
  SceneObject& c = world().create("c");
  Probe& onA = a.addComponent<Probe>();
  b.addComponent<Probe>();
  // Set by the step that makes the object and read by the step that marks its component, so those
  // two must stay in that order.
  SceneObject* d = nullptr;

  // The steps build on one another, each starting from the hierarchy the last one left.
  const struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"a derived type on another root", [&] { c.addComponent<DerivedProbe>(); }},
      {"a second component on an object", [&] { a.addComponent<Probe>(); }},
      {"re-parented under a later root", [&] { b.setParent(&c); }},
      {"a root moved first", [&] { c.setSiblingIndex(0); }},
      {"a subtree deactivated", [&] { c.setActive(false); }},
      {"a new object under an inactive parent", [&] { world().create("e", &c).addComponent<Probe>(); }},
      {"the subtree activated again", [&] { c.setActive(true); }},
      {"a component destroyed at once", [&] { world().destroyImmediate(onA); }},
      {"an object made and given a component",
       [&] {
         d = &world().create("d", &a);
         d->addComponent<DerivedProbe>();
       }},
      {"a component marked for destruction, before the frame ends",
       [&] { world().destroy(*d->getComponent<Probe>()); }},
      {"... and after it", [&] { frame(); }},
      {"a child made a root", [&] { b.setParent(nullptr); }},
      {"an object marked, then destroyed with the frame",
       [&] {
         world().destroy(c);
         frame();
       }},
      {"an object destroyed at once", [&] { world().destroyImmediate(a); }},
  };
  for (const Step& step : steps) {
    // Ask first, so that a kept answer is there to go stale.
    (void)world().findObjectsOfType<Probe>();
    (void)world().findObjectsOfType<Probe>(true);
    step.change();
    // Comparing whole vectors checks the order as well as the contents, so a move that only
    // reorders objects is tested too.
    EXPECT_EQ(world().findObjectsOfType<Probe>(), walk(world(), false)) << step.what;
    EXPECT_EQ(world().findObjectsOfType<Probe>(true), walk(world(), true)) << step.what;
  }
  // b was made a root before c and a were destroyed, so its component outlives both.
  EXPECT_EQ(world().findObjectsOfType<Probe>().size(), 1u);  // b's
}

// A component that searches for its own type from its steps.
class Watcher : public Component {
 public:
  std::vector<std::string> seen;

 protected:
  void onEnable() override { look("enable"); }
  void onDisable() override { look("disable"); }
  void onDestroy() override { look("destroy"); }

 private:
  void look(const std::string& step) {
    // Leaves out inactive objects, so the answer also tells whether the object still counted as
    // active during the step.
    const auto found = world().findObjectsOfType<Watcher>();
    const bool self = std::find(found.begin(), found.end(), this) != found.end();
    seen.push_back(step + (self ? " found" : " missing"));
  }
};

TEST_F(TypeSearchTest, StepsOfAComponentAlreadySeeTheChangeThatCausedThem) {
  SceneObject& o = world().create("o");
  (void)world().findObjectsOfType<Watcher>();
  Watcher& w = o.addComponent<Watcher>();
  // Keeps the component's memory alive, because w.seen is read after the object has been
  // destroyed.
  auto keep = w.selfPointer();
  o.setActive(false);
  o.setActive(true);
  world().destroyImmediate(o);
  // Deactivation is already in force when disable runs, hence "missing". Immediate destruction
  // runs disable while the component can still be found, and only the destroy step no longer sees
  // it.
  EXPECT_EQ(w.seen, (std::vector<std::string>{"enable found", "disable missing", "enable found", "disable found",
                                              "destroy missing"}));
}

}  // namespace
