#pragma once
// Simple meshes made in code: test scenes, placeholders, debug shapes. Clockwise triangles seen from
// outside (the engine's front faces), normals and bounds filled in, uv v = 0 at the top.
#include <memory>

#include "engine/core/Mesh.h"
#include "engine/core/Vector3.h"

namespace engine {

class PrimitiveMeshes {
 public:
  // A box centred on the origin, one sub-mesh, 4 vertices per face (hard edges).
  static std::unique_ptr<Mesh> Box(const Vector3& size);
  // A flat rectangle on y = 0 facing up, `divisions` quads per side.
  static std::unique_ptr<Mesh> Plane(float width, float depth, int divisions = 1);
  // A rectangle on z = 0 facing -z (towards a camera looking along +z).
  static std::unique_ptr<Mesh> Quad(float width, float height);
  static std::unique_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 16);
};

}  // namespace engine
