/*
 * Checks that BoxCollider::worldBounds stays correct while the box or its ancestors change. One
 * box two levels deep is measured, changed and measured again, so that corners kept from the
 * previous call would give a wrong answer.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

void expectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

using BoxColliderTest = testing_support::WorldTest;

// The corners are kept between frames: each change of the box or above it must show.
TEST_F(BoxColliderTest, CornersFollowTheParentAndTheBox) {
  auto* top = &world().create("Top");
  auto* leaf = &world().create("Leaf", top);
  top->transform().setLocalPosition({100, 0, 0});
  leaf->transform().setLocalPosition({10, 0, 0});
  auto& box = leaf->addComponent<BoxCollider>();
  box.size = {2, 2, 2};
  Vec3 min, max;
  box.worldBounds(min, max);
  // The centre is at 100 + 10 = 110 and half the size is 1, hence 109.
  expectNear(min, {109, -1, -1}, "as made");
  top->transform().setLocalPosition({0, 0, 0});
  box.worldBounds(min, max);
  expectNear(min, {9, -1, -1}, "grandparent moved");
  box.center = {0, 5, 0};
  box.worldBounds(min, max);
  expectNear(max, {11, 6, 1}, "box moved");
  box.size = {4, 4, 4};
  box.worldBounds(min, max);
  expectNear(max, {12, 7, 2}, "box grown");
  top->transform().setLocalScale({2, 2, 2});
  box.worldBounds(min, max);
  // The scale acts on offset, centre and size together: x is (10 + 2) * 2 = 24 and y is (5 + 2) *
  // 2 = 14.
  expectNear(max, {24, 14, 4}, "grandparent scaled");
}

}  // namespace
