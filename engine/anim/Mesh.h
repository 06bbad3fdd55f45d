#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box.
struct Bounds {
  Vec3 center;
  Vec3 size;
  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - extents(); }
  Vec3 max() const { return center + extents(); }
  bool operator==(const Bounds&) const = default;
};

// Triangles with per-vertex positions, texture coordinates, normals and colours. Every
// per-vertex list is either empty or as long as the positions; triangle indices come in threes
// and refer to existing vertices. Data that breaks this is refused with an error and the mesh
// stays as it was.
class Mesh {
 public:
  explicit Mesh(std::string name = "") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  const std::vector<Vec3>& positions() const { return positions_; }
  // New positions recalculate the bounds. When the vertex count changes, the other per-vertex
  // lists are cut or padded (normals with zero, texture coordinates with (0, 0), colours with
  // white) to the new count.
  bool setPositions(std::vector<Vec3> positions);
  const std::vector<Vec2>& uv() const { return uv_; }
  bool setUv(std::vector<Vec2> uv);
  const std::vector<Vec3>& normals() const { return normals_; }
  bool setNormals(std::vector<Vec3> normals);
  const std::vector<Color>& colors() const { return colors_; }
  bool setColors(std::vector<Color> colors);
  const std::vector<int>& triangles() const { return triangles_; }
  // New triangles recalculate the bounds.
  bool setTriangles(std::vector<int> indices);

  size_t vertexCount() const { return positions_.size(); }
  // Removes every vertex and triangle; the bounds become empty.
  void clear();

  const Bounds& bounds() const { return bounds_; }
  void setBounds(Bounds b) { bounds_ = b; }
  // The smallest box around every position (empty when there are none).
  void recalculateBounds();

 private:
  template <class T>
  bool setPerVertex(std::vector<T>& into, std::vector<T> values, const char* what);

  std::string name_;
  std::vector<Vec3> positions_;
  std::vector<Vec2> uv_;
  std::vector<Vec3> normals_;
  std::vector<Color> colors_;
  std::vector<int> triangles_;
  Bounds bounds_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
