#pragma once

#include "engine/anim/Mesh.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Generates a flat rectangle split into columns x rows cells as the mesh of the mesh holder on
// its own object, once when the component is created.
class PlanePrimitive : public engine::Component {
 public:
  int columns = 1;
  int rows = 1;
  float width = 1;
  float height = 1;
  engine::Vec3 offset{};
  // Euler angles in degrees.
  engine::Vec3 orientation{};
  engine::Color verticesColor{1, 1, 1, 1};
  engine::MeshPtr planeMesh;

  // Rewrites the mesh from the current fields; columns or rows below 1 count as 1.
  void CreateMesh();

 protected:
  void onCreate() override;
};
