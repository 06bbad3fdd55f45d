/*
 * Checks that an object's world position, scale and inverse follow each change made to it or to
 * the objects above it. The fixture builds a chain of three objects and a separate root, and a
 * table of changes is applied to them one after another. World poses are read before each change
 * and compared after it, so a stale stored result would fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// The tolerance allows for float rounding, which the quarter turn brings in.
void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A grandparent, a parent and a child, each asked for its world pose before every change, so
// that a pose kept from before the change would show.
class TransformTest : public testing_support::WorldTest {
 protected:
  TransformTest() {
    top = &world().create("Top");
    middle = &world().create("Middle", top);
    leaf = &world().create("Leaf", middle);
    other = &world().create("Other");
    // Each offset has its own size, so a wrong sum shows which object was left out: 100 + 10 + 1
    // gives the leaf's 111.
    top->transform().setLocalPosition({100, 0, 0});
    middle->transform().setLocalPosition({10, 0, 0});
    leaf->transform().setLocalPosition({1, 0, 0});
    other->transform().setLocalPosition({0, 500, 0});
  }

  SceneObject* top = nullptr;
  SceneObject* middle = nullptr;
  SceneObject* leaf = nullptr;
  SceneObject* other = nullptr;
};

TEST_F(TransformTest, WorldPoseFollowsEveryChangeAboveIt) {
  struct Case {
    const char* what;
    std::function<void()> change;
    Vec3 leafPosition;
    Vec3 leafScale;
  };
  // The changes add up: each row starts from the state the row before it left, so rows cannot be
  // reordered or removed alone.
  const Case cases[] = {
      {"as made", [] {}, {111, 0, 0}, {1, 1, 1}},
      {"grandparent moved",
       [&] {
         top->transform().setLocalPosition({200, 0, 0});
       },
       {211, 0, 0},
       {1, 1, 1}},
      {"parent scaled",
       [&] {
         // The parent's scale stretches the leaf's offset but not its own: 200 + 10 + 2 * 1 = 212.
         middle->transform().setLocalScale({2, 2, 2});
       },
       {212, 0, 0},
       {2, 2, 2}},
      {"grandparent turned a quarter",
       [&] {
         // The turn swings the 10 + 2 below the top object from x to y, giving (200, 12, 0).
         top->transform().setLocalRotation(Quat::angleAxis(90, {0, 0, 1}));
       },
       {200, 12, 0},
       {2, 2, 2}},
      {"parent moved to another object", [&] { middle->setParent(other); }, {12, 500, 0}, {2, 2, 2}},
      {"old grandparent moved after",
       [&] {
         // The middle object no longer hangs here, so the leaf must stay where it is.
         top->transform().setLocalPosition({0, 0, 0});
       },
       {12, 500, 0},
       {2, 2, 2}},
      {"new grandparent moved",
       [&] {
         other->transform().setLocalPosition({0, 0, 0});
       },
       {12, 0, 0},
       {2, 2, 2}},
      {"child made a root keeping its place", [&] { leaf->setParent(nullptr, true); }, {12, 0, 0}, {1, 1, 1}},
      {"its old parent moved after",
       [&] {
         middle->transform().setLocalPosition({50, 0, 0});
       },
       {12, 0, 0},
       {1, 1, 1}},
      {"placed back by world position",
       [&] {
         leaf->setParent(middle);
         // Setting a world position has to work back through the parent, which is at 50 with scale
         // 2: (54 - 50) / 2 = 2, the local x checked at the end.
         leaf->transform().setPosition({54, 0, 0});
       },
       {54, 0, 0},
       {2, 2, 2}},
  };
  for (const Case& c : cases) {
    (void)leaf->transform().position();
    (void)middle->transform().position();
    c.change();
    expectNear(leaf->transform().position(), c.leafPosition, c.what);
    expectNear(leaf->transform().lossyScale(), c.leafScale, c.what);
    // The leaf's own world position must map back to its local origin, which also tests the
    // inverse for staleness.
    expectNear(leaf->transform().inverseTransformPoint(c.leafPosition), {0, 0, 0}, c.what);
  }
  EXPECT_NEAR(leaf->transform().localPosition().x, 2, 1e-4f);
}

}  // namespace
