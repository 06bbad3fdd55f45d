#pragma once

#include "engine/anim/Mesh.h"
#include "engine/core/Component.h"

namespace engine {

// Gives its object a mesh to draw. The mesh is shared: every holder given the same mesh shows
// the changes made to it.
class MeshHolder : public Component {
 public:
  MeshHolder() = default;
  explicit MeshHolder(MeshPtr mesh) : mesh_(std::move(mesh)) {}

  const MeshPtr& sharedMesh() const { return mesh_; }
  void setSharedMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

 private:
  MeshPtr mesh_;
};

}  // namespace engine
