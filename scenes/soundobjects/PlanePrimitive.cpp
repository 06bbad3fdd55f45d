/*
 * Builds a grid of (columns + 1) x (rows + 1) vertices centred on the origin, turns it, shifts it
 * and writes it to a mesh. On creation a mesh already in the holder is adopted, and CreateMesh
 * rewrites that one in place, so other users of the same mesh see the change.
 */
#include "scenes/soundobjects/PlanePrimitive.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/anim/MeshHolder.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void PlanePrimitive::onCreate() {
  if (auto* holder = object().getComponent<engine::MeshHolder>()) planeMesh = holder->sharedMesh();
  CreateMesh();
}

void PlanePrimitive::CreateMesh() {
  const int C = std::max(1, columns);
  const int R = std::max(1, rows);
  const float W = width;
  const float H = height;
  if (!planeMesh) {
    planeMesh = std::make_shared<engine::Mesh>("PlaneMesh");
    if (auto* holder = object().getComponent<engine::MeshHolder>())
      holder->setSharedMesh(planeMesh);
    else
      engine::Log::error("PlanePrimitive on '" + object().name() + "' has no mesh holder to show its mesh");
  }
  const engine::Quat rotation = engine::Quat::euler(orientation.x, orientation.y, orientation.z);
  const engine::Vec3 normal = rotation.rotate({0, 0, -1});

  const size_t count = static_cast<size_t>(R + 1) * static_cast<size_t>(C + 1);
  std::vector<engine::Vec3> positions;
  std::vector<engine::Vec2> uv;
  std::vector<engine::Vec3> normals(count, normal);
  std::vector<engine::Color> colors(count, verticesColor);
  positions.reserve(count);
  uv.reserve(count);
  for (int r = 0; r <= R; ++r)
    for (int c = 0; c <= C; ++c) {
      const engine::Vec3 q{(W / C) * c - W * 0.5f, (H / R) * r - H * 0.5f, 0};
      // The offset is added after the turn, so it is not rotated itself.
      positions.push_back(rotation.rotate(q) + offset);
      uv.push_back({static_cast<float>(c) / C, static_cast<float>(r) / R});
    }

  std::vector<int> triangles;
  triangles.reserve(static_cast<size_t>(C) * R * 6);
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      // b is the vertex one row on from a. With C = 2, the cell r = 0, c = 1 has a = 1 and b = 4,
      // giving triangles 2, 1, 4 and 2, 4, 5. Both wind the same way, which keeps the whole sheet
      // facing one side.
      const int a = r * (C + 1) + c;
      const int b = (r + 1) * (C + 1) + c;
      for (int i : {a + 1, a, b, a + 1, b, b + 1}) triangles.push_back(i);
    }

  // Cleared first so that old triangles do not refer to a vertex list of another size.
  planeMesh->clear();
  planeMesh->setPositions(std::move(positions));
  planeMesh->setUv(std::move(uv));
  planeMesh->setNormals(std::move(normals));
  planeMesh->setTriangles(std::move(triangles));
  planeMesh->setColors(std::move(colors));
  const float huge = 0.1f * std::numeric_limits<float>::max();
  planeMesh->setBounds({{0, 0, 0}, {huge, huge, huge}});
}
