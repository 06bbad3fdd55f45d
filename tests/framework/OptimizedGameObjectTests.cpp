/*
 * Checks how the getters of OptimizedGameObject find, keep and look up again the components of the
 * object they sit on. Each test starts with one object that carries a bare subclass, and compares
 * the returned pointers with components added to that object or to its descendants. Adding or
 * destroying components between two calls shows whether a getter answered from its cache or
 * searched again.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "framework/OptimizedGameObject.h"
#include "tests/support/WorldFixture.h"

namespace {

class Figure : public OptimizedGameObject {};

class OptimizedGameObjectTest : public testing_support::WorldTest {
 protected:
  // Must stay above figure: members are initialised in declaration order, and figure is added to
  // this object.
  engine::SceneObject& holder = world().create("figure");
  Figure& figure = holder.addComponent<Figure>();
};

TEST_F(OptimizedGameObjectTest, LooksUpOnceAndKeepsTheResult) {
  auto& emitter = holder.addComponent<engine::SoundEmitter>();
  auto& camera = holder.addComponent<engine::Camera>();
  auto& player = holder.addComponent<engine::AnimationPlayer>();
  EXPECT_EQ(figure.cachedTransform(), &holder.transform());
  EXPECT_EQ(figure.cachedAudio(), &emitter);
  EXPECT_EQ(figure.cachedCamera(), &camera);
  EXPECT_EQ(figure.cachedAnimation(), &player);

  // A second component of a kind does not replace the cached one.
  holder.addComponent<engine::SoundEmitter>();
  EXPECT_EQ(figure.cachedAudio(), &emitter);
}

TEST_F(OptimizedGameObjectTest, AudioAndCameraComeFromTheOwnObjectOnlyAndNothingFoundIsLookedUpAgain) {
  auto& child = world().create("child", &holder);
  child.addComponent<engine::SoundEmitter>();
  child.addComponent<engine::Camera>();
  EXPECT_EQ(figure.cachedAudio(), nullptr);
  EXPECT_EQ(figure.cachedCamera(), nullptr);
  EXPECT_EQ(figure.cachedAnimation(), nullptr);

  // The nullptr answers above were not cached, so the same getters find components added after
  // them.
  auto& emitter = holder.addComponent<engine::SoundEmitter>();
  auto& camera = holder.addComponent<engine::Camera>();
  EXPECT_EQ(figure.cachedAudio(), &emitter);
  EXPECT_EQ(figure.cachedCamera(), &camera);
}

TEST_F(OptimizedGameObjectTest, AnimationPlayerComesFromTheOwnObjectFirstThenFromDescendants) {
  auto& child = world().create("child", &holder);
  auto& grandchild = world().create("grandchild", &child);
  grandchild.setActive(false);
  auto& deep = grandchild.addComponent<engine::AnimationPlayer>();
  EXPECT_EQ(figure.cachedAnimation(), &deep) << "any descendant, active or not";

  auto& near = world().create("near", &holder).addComponent<engine::AnimationPlayer>();
  EXPECT_EQ(figure.cachedAnimation(), &deep) << "cached";
  // With the cached player gone the getter searches again; the own object still has none, so it
  // goes down to near.
  world().destroyImmediate(deep);
  EXPECT_EQ(figure.cachedAnimation(), &near);

  auto& own = holder.addComponent<engine::AnimationPlayer>();
  // Adding own does not by itself displace the cached near, so near's object is destroyed before
  // the getter is asked again.
  world().destroyImmediate(near.object());
  EXPECT_EQ(figure.cachedAnimation(), &own);
}

TEST_F(OptimizedGameObjectTest, ADestroyedCachedComponentCountsAsMissingAndIsLookedUpAgain) {
  auto& first = holder.addComponent<engine::SoundEmitter>();
  auto& camera = holder.addComponent<engine::Camera>();
  ASSERT_EQ(figure.cachedAudio(), &first);
  ASSERT_EQ(figure.cachedCamera(), &camera);
  // Added before first goes, so the new audio search has a replacement to find, while the camera
  // has none.
  auto& second = holder.addComponent<engine::SoundEmitter>();
  world().destroy(first);
  world().destroy(camera);
  frame();
  EXPECT_EQ(figure.cachedAudio(), &second);
  EXPECT_EQ(figure.cachedCamera(), nullptr);
}

}  // namespace
