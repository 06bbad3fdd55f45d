/*
 * Checks how a mesh keeps its vertex lists, triangle indices and bounds consistent with one
 * another. A fixture builds a four-vertex quad, and the tests then replace, break, grow or clear
 * its data through the setters and read the result back. Positions come first, because they fix
 * the vertex count against which the other lists are checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Mesh.h"
#include "engine/anim/MeshHolder.h"
#include "engine/core/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::Bounds;
using engine::Color;
using engine::Mesh;
using engine::MeshHolder;
using engine::Vec2;
using engine::Vec3;

class MeshTest : public testing_support::WorldTest {
 protected:
  // A quad from (-1, 0, 2) to (3, 1, 2) as two triangles.
  void makeQuad() {
    // ASSERT_TRUE leaves only this helper when it fails; the calling test carries on with a partly
    // built quad.
    ASSERT_TRUE(mesh.setPositions({{-1, 0, 2}, {3, 0, 2}, {-1, 1, 2}, {3, 1, 2}}));
    ASSERT_TRUE(mesh.setUv({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    ASSERT_TRUE(mesh.setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}));
    ASSERT_TRUE(mesh.setTriangles({1, 0, 2, 1, 2, 3}));
    ASSERT_TRUE(mesh.setColors(std::vector<Color>(4, Color{1, 0, 0, 1})));
  }
  Mesh mesh{"Quad"};
};

TEST_F(MeshTest, BoundsFollowThePositions) {
  makeQuad();
  EXPECT_EQ(mesh.bounds(), (Bounds{{1, 0.5f, 2}, {4, 1, 0}}));
  EXPECT_EQ(mesh.bounds().min(), Vec3(-1, 0, 2));
  EXPECT_EQ(mesh.bounds().max(), Vec3(3, 1, 2));
  // Bounds set by hand stay until the geometry changes.
  mesh.setBounds({{0, 0, 0}, {100, 100, 100}});
  EXPECT_EQ(mesh.bounds().size, Vec3(100, 100, 100));
  // Four positions again, since the triangles still use vertex 3. The extremes are (0, -2, 0) and
  // (2, 0, 6), giving centre (1, -1, 3) and size (2, 2, 6).
  mesh.setPositions({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, -2, 6}});
  EXPECT_EQ(mesh.bounds(), (Bounds{{1, -1, 3}, {2, 2, 6}}));
  mesh.clear();
  EXPECT_EQ(mesh.vertexCount(), 0u);
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_TRUE(mesh.uv().empty());
  EXPECT_EQ(mesh.bounds(), Bounds{});
}

TEST_F(MeshTest, InconsistentDataIsRefusedAndTheMeshStaysAsItWas) {
  makeQuad();
  EXPECT_FALSE(mesh.setTriangles({0, 1, 4}));     // no vertex 4
  EXPECT_FALSE(mesh.setTriangles({0, 1, -1}));    // negative index
  EXPECT_FALSE(mesh.setTriangles({0, 1, 2, 3}));  // not whole triangles
  EXPECT_FALSE(mesh.setUv({{0, 0}}));             // one coordinate for four vertices
  EXPECT_FALSE(mesh.setNormals({{0, 0, 1}}));
  EXPECT_FALSE(mesh.setColors({Color{}, Color{}}));
  EXPECT_FALSE(mesh.setPositions({{0, 0, 0}, {1, 0, 0}}));  // the triangles use vertex 3
  // One error for each of the seven refusals above.
  EXPECT_EQ(log().texts(engine::LogLevel::Error).size(), 7u);
  EXPECT_EQ(mesh.triangles(), (std::vector<int>{1, 0, 2, 1, 2, 3}));
  EXPECT_EQ(mesh.uv().size(), 4u);
  EXPECT_EQ(mesh.vertexCount(), 4u);

  // More vertices keep the per-vertex lists in step.
  ASSERT_TRUE(mesh.setPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}));
  // Growing from four to five vertices keeps the old colours and pads the new slot with the
  // default.
  EXPECT_EQ(mesh.uv().size(), 5u);
  EXPECT_EQ(mesh.colors().back(), Color{});
  EXPECT_EQ(mesh.colors().front(), (Color{1, 0, 0, 1}));
}

TEST_F(MeshTest, HoldersShareOneMesh) {
  auto shared = std::make_shared<Mesh>("PlaneMesh");
  auto& a = world().create("A").addComponent<MeshHolder>();
  auto& b = world().create("B").addComponent<MeshHolder>(shared);
  EXPECT_EQ(a.sharedMesh(), nullptr);
  a.setSharedMesh(shared);
  // A single vertex is accepted here because this mesh has no triangles that could refer to
  // others.
  a.sharedMesh()->setPositions({{1, 2, 3}});
  EXPECT_EQ(b.sharedMesh()->positions().front(), Vec3(1, 2, 3));
}

}  // namespace
