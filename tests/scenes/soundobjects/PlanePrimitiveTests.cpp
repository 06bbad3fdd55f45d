/*
 * Tests a component that builds a flat grid mesh from its rows, columns, size, colour, orientation
 * and offset. The mesh is made when the object becomes active and goes into the holder beside it;
 * a mesh already in the holder is rewritten in place. Vertices run left to right and then bottom
 * to top, and the expected triangle indices depend on that order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/MeshHolder.h"
#include "engine/core/SceneObject.h"
#include "scenes/soundobjects/PlanePrimitive.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class PlanePrimitiveTest : public testing_support::WorldTest {
 protected:
  // The plane is made when the component is created, so its fields are set on an inactive object.
  PlanePrimitive& make(const std::function<void(PlanePrimitive&)>& setup, const MeshPtr& existing = nullptr) {
    auto& o = world().create("Plane");
    o.setActive(false);
    o.addComponent<MeshHolder>(existing);
    auto& p = o.addComponent<PlanePrimitive>();
    setup(p);
    o.setActive(true);
    return p;
  }
  // Turning by 90 degrees leaves small rounding errors, so rotated vectors are compared with a
  // tolerance.
  static void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
  }
};

TEST_F(PlanePrimitiveTest, DefaultsGiveTheUnitQuad) {
  auto& p = make([](PlanePrimitive&) {});
  const Mesh& m = *p.planeMesh;
  EXPECT_EQ(m.name(), "PlaneMesh");
  EXPECT_EQ(p.object().getComponent<MeshHolder>()->sharedMesh(), p.planeMesh);
  EXPECT_EQ(m.positions(), (std::vector<Vec3>{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}));
  EXPECT_EQ(m.uv(), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(m.normals(), std::vector<Vec3>(4, Vec3{0, 0, -1}));
  EXPECT_EQ(m.colors(), std::vector<Color>(4, Color{1, 1, 1, 1}));
  // Both triangles wind so that their edge cross product points to -z, the same way as the
  // normals. Reversing the order would turn the faces away.
  EXPECT_EQ(m.triangles(), (std::vector<int>{1, 0, 2, 1, 2, 3}));
  const float huge = 0.1f * std::numeric_limits<float>::max();
  // The bounds are a fixed tenth of the largest float and do not follow the vertices, so they say
  // nothing about the plane's size.
  EXPECT_EQ(m.bounds(), (Bounds{{0, 0, 0}, {huge, huge, huge}}));
}

TEST_F(PlanePrimitiveTest, TwoByOneGridOfWidthFour) {
  auto& p = make([](PlanePrimitive& p) {
    p.columns = 2;
    p.width = 4;
    p.verticesColor = {1, 0, 0, 0.5f};
  });
  const Mesh& m = *p.planeMesh;
  EXPECT_EQ(
      m.positions(),
      (std::vector<Vec3>{{-2, -0.5f, 0}, {0, -0.5f, 0}, {2, -0.5f, 0}, {-2, 0.5f, 0}, {0, 0.5f, 0}, {2, 0.5f, 0}}));
  EXPECT_EQ(m.uv(), (std::vector<Vec2>{{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}}));
  // A row holds columns + 1 = 3 vertices, so a cell starting at i uses i+1, i, i+3 and i+1, i+3,
  // i+4. The second cell, with i = 1, gives 2, 1, 4 and 2, 4, 5.
  EXPECT_EQ(m.triangles(), (std::vector<int>{1, 0, 3, 1, 3, 4, 2, 1, 4, 2, 4, 5}));
  EXPECT_EQ(m.colors(), std::vector<Color>(6, Color{1, 0, 0, 0.5f}));
}

TEST_F(PlanePrimitiveTest, OrientationTurnsPositionsAndNormalsOffsetMovesOnlyPositions) {
  auto& p = make([](PlanePrimitive& p) {
    p.orientation = {0, 90, 0};
    p.offset = {10, 0, 0};
  });
  const Mesh& m = *p.planeMesh;
  for (const Vec3& n : m.normals()) expectNear(n, {-1, 0, 0});
  // The corner (-0.5, -0.5, 0) turns to (0, -0.5, 0.5), and the offset is added afterwards. Added
  // before the turn, it would have moved the plane along z.
  expectNear(m.positions()[0], {10, -0.5f, 0.5f});
  expectNear(m.positions()[3], {10, 0.5f, -0.5f});
}

TEST_F(PlanePrimitiveTest, ExistingMeshIsRewrittenAndRowsBelowOneCountAsOne) {
  auto existing = std::make_shared<Mesh>("Holder's");
  existing->setPositions({{9, 9, 9}, {8, 8, 8}, {7, 7, 7}});
  existing->setTriangles({0, 1, 2});
  auto& p = make(
      [](PlanePrimitive& p) {
        p.rows = 0;
        p.columns = -3;
      },
      existing);
  // Other users of the holder's mesh see the new shape, because the same object is kept along with
  // its name.
  EXPECT_EQ(p.planeMesh, existing);
  EXPECT_EQ(existing->name(), "Holder's");
  EXPECT_EQ(existing->vertexCount(), 4u);
  EXPECT_EQ(existing->triangles(), (std::vector<int>{1, 0, 2, 1, 2, 3}));
  // A later call takes the changed fields.
  p.rows = 3;
  p.CreateMesh();
  // The columns still count as one, so there are 2 x 4 = 8 vertices and 3 cells x 6 = 18 indices.
  EXPECT_EQ(existing->vertexCount(), 8u);
  EXPECT_EQ(existing->triangles().size(), 18u);
}

}  // namespace
