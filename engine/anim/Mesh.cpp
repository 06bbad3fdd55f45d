/*
 * Checks mesh data before storing it, so a refused call logs an error and leaves the lists
 * untouched. Positions set the vertex count that the other lists are checked against, so they go
 * in first. Shrinking below a used index needs the triangles replaced or emptied beforehand.
 * Accepted positions or triangles also refit the box.
 */
#include "engine/anim/Mesh.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool Mesh::setPositions(std::vector<Vec3> positions) {
  // Without triangles the highest index is -1, so even an empty position list passes. With a
  // highest index of 5, five positions are refused and six accepted.
  int highest = triangles_.empty() ? -1 : *std::max_element(triangles_.begin(), triangles_.end());
  if (highest >= static_cast<int>(positions.size())) {
    Log::error("Mesh \"" + name_ + "\": " + std::to_string(positions.size()) +
               " positions are fewer than its triangles use");
    return false;
  }
  size_t n = positions.size();
  positions_ = std::move(positions);
  if (!uv_.empty()) uv_.resize(n);
  if (!normals_.empty()) normals_.resize(n);
  if (!colors_.empty()) colors_.resize(n);
  recalculateBounds();
  return true;
}

template <class T>
bool Mesh::setPerVertex(std::vector<T>& into, std::vector<T> values, const char* what) {
  // An empty list passes at any vertex count and removes that attribute.
  if (!values.empty() && values.size() != positions_.size()) {
    Log::error("Mesh \"" + name_ + "\": " + std::to_string(values.size()) + " " + what + " for " +
               std::to_string(positions_.size()) + " vertices");
    return false;
  }
  into = std::move(values);
  return true;
}

bool Mesh::setUv(std::vector<Vec2> uv) { return setPerVertex(uv_, std::move(uv), "texture coordinates"); }
bool Mesh::setNormals(std::vector<Vec3> normals) { return setPerVertex(normals_, std::move(normals), "normals"); }
bool Mesh::setColors(std::vector<Color> colors) { return setPerVertex(colors_, std::move(colors), "colours"); }

bool Mesh::setTriangles(std::vector<int> indices) {
  if (indices.size() % 3 != 0) {
    Log::error("Mesh \"" + name_ + "\": " + std::to_string(indices.size()) +
               " triangle indices are not whole triangles");
    return false;
  }
  auto n = static_cast<int>(positions_.size());
  if (std::any_of(indices.begin(), indices.end(), [n](int i) { return i < 0 || i >= n; })) {
    Log::error("Mesh \"" + name_ + "\": a triangle index lies outside its " + std::to_string(n) + " vertices");
    return false;
  }
  triangles_ = std::move(indices);
  recalculateBounds();
  return true;
}

void Mesh::clear() {
  positions_.clear();
  uv_.clear();
  normals_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = {};
}

void Mesh::recalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from the first vertex rather than zero keeps the origin out of the box: x values 2
  // and 6 give centre 4 and size 4.
  Vec3 lo = positions_.front(), hi = positions_.front();
  for (const Vec3& p : positions_) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bounds_ = {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace engine
