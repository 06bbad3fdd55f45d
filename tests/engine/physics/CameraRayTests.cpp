/*
 * Checks the camera's conversions between world, viewport and screen, and the rays that Physics
 * casts through screen points. With a screen of 800 x 600 and an orthographic half height of 300,
 * one pixel equals one world unit, so expected hits can be worked out by hand: screen (400, 300)
 * is world (0, 0).
 */
#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class CameraRayTest : public testing_support::WorldTest {
 protected:
  // The screen size is set on the Camera class, not on one camera, so it has to be in place before
  // a test converts points.
  CameraRayTest() { Camera::setScreenSize({800, 600}); }

  Camera& makeCamera(bool orthographic, Vec3 at = {0, 0, -10}) {
    auto& o = world().create("Camera");
    o.transform().setLocalPosition(at);
    auto& cam = o.addComponent<Camera>();
    cam.isMain = true;
    cam.orthographic = orthographic;
    cam.orthographicSize = 300;  // one world unit per pixel
    return cam;
  }
  BoxCollider& makeBox(const char* name, Vec3 at, Vec3 size = {1, 1, 1}) {
    auto& o = world().create(name);
    o.transform().setLocalPosition(at);
    auto& b = o.addComponent<BoxCollider>();
    b.size = size;
    return b;
  }
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraRayTest, ViewportAndScreenPointsRoundTripForBothProjections) {
  for (bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    auto& cam = makeCamera(ortho);
    Vec3 p{120, -45, 30};
    Vec3 v = cam.worldToViewportPoint(p);
    // Depth from the camera, not world z: the camera stands at -10 and the point at 30.
    EXPECT_NEAR(v.z, 40, 1e-3);
    expectNear(cam.viewportToWorldPoint(v), p);
    expectNear(cam.screenToWorldPoint(cam.worldToScreenPoint(p)), p);
    // The ray through the point's screen position passes through the point.
    Vec3 s = cam.worldToScreenPoint(p);
    Ray r = cam.screenPointToRay({s.x, s.y});
    // The projection gives the distance along the ray only if the direction has length one.
    float along = dot(p - r.origin, r.direction);
    expectNear(r.pointAt(along), p, 1e-2f);
    // Removes this main camera before the next round makes another.
    world().destroyImmediate(cam.object());
  }
}

TEST_F(CameraRayTest, OrthographicViewportEdgesAndCentre) {
  auto& cam = makeCamera(true);
  expectNear(cam.worldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10});
  // Half the width is 300 * 800 / 600 = 400 units, so this is the corner where the viewport
  // starts.
  expectNear(cam.worldToViewportPoint({-400, -300, 0}), {0, 0, 10});
  expectNear(cam.worldToViewportPoint({400, 300, 0}), {1, 1, 10});
}

TEST_F(CameraRayTest, ScreenRayHitsNearestColliderFirst) {
  makeCamera(true);
  // Made before Near, so hits in order of creation would fail the test.
  makeBox("Far", {100, 0, 20}, {50, 50, 1});
  makeBox("Near", {100, 0, 5}, {50, 50, 1});
  makeBox("Aside", {-200, 0, 0}, {50, 50, 1});
  // Screen x 500 is world x 100 with one unit per pixel.
  auto hits = Physics::raycastAll(world(), Camera::main()->screenPointToRay({500, 300}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object->name(), "Near");
  EXPECT_EQ(hits[1].object->name(), "Far");
  EXPECT_LT(hits[0].distance, hits[1].distance);
  auto first = Physics::raycastFromMainCamera(world(), {500, 300});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->object->name(), "Near");
  // The front face of Near: 5 minus half its depth of 1.
  EXPECT_NEAR(first->point.z, 4.5f, 1e-3);
  // World x is -390 here, left of Aside, which starts at -225.
  EXPECT_FALSE(Physics::raycastFromMainCamera(world(), {10, 10}));
}

TEST_F(CameraRayTest, InactiveDisabledAndOutOfRangeCollidersAreNotHit) {
  makeCamera(true);
  auto& off = makeBox("Off", {0, 0, 0}, {50, 50, 1});
  off.object().setActive(false);
  auto& disabled = makeBox("Disabled", {0, 0, 1}, {50, 50, 1});
  disabled.setEnabled(false);
  makeBox("Distant", {0, 0, 100}, {50, 50, 1});
  // Distant's front face is 109.5 from the camera, beyond the range of 50. Off and Disabled lie
  // within it and would be hit if they counted.
  EXPECT_FALSE(Physics::raycastFromMainCamera(world(), {400, 300}, 50));
  auto hit = Physics::raycastFromMainCamera(world(), {400, 300});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Distant");
}

TEST_F(CameraRayTest, ColliderFollowsScaleRotationAndParent) {
  makeCamera(true);
  auto& parent = world().create("Parent");
  parent.transform().setLocalPosition({200, 0, 0});
  parent.transform().setLocalScale({2, 2, 2});
  auto& child = world().create("Child", &parent);
  child.transform().setLocalRotation(Quat::euler(0, 0, 45));
  auto& box = child.addComponent<BoxCollider>();
  box.size = {40, 10, 1};  // 80 x 20 after the parent's scale, turned by 45 degrees
  // Along the turned box's diagonal it is hit; beside its unturned extent it is not.
  EXPECT_TRUE(Physics::raycastFromMainCamera(world(), {400 + 200 + 25, 300 + 25}));
  // An offset of (35, -5) would lie inside the unturned 80 x 20 box, but is about 28 across the
  // turned one, whose half width is 10.
  EXPECT_FALSE(Physics::raycastFromMainCamera(world(), {400 + 200 + 35, 300 - 5}));
  EXPECT_TRUE(Physics::raycastFromMainCamera(world(), {400 + 200, 300}));
}

TEST_F(CameraRayTest, NoMainCameraNoHit) {
  // Large enough to fill the view, so only the lack of a camera can explain the miss.
  makeBox("Box", {0, 0, 0}, {5000, 5000, 5000});
  EXPECT_FALSE(Physics::raycastFromMainCamera(world(), {400, 300}));
}

}  // namespace
