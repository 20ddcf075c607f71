#pragma once
// Collects vertices and triangles into sub-meshes for the generated models. Each sub-mesh keeps its
// own run of vertices (the way our glTF files store them), and every triangle is turned so its front
// (clockwise, Cross(b - a, c - a)) faces the way its first corner's normal points.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace cargen {

class MeshBuilder {
 public:
  void BeginSubMesh();
  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  size_t VertexCount() const { return v_.size(); }

  uint32_t Vertex(const engine::Vector3& p, const engine::Vector3& n);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  // Two triangles a-b-c, a-c-d, each turned to its first corner's normal.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

  // A box with flat faces, turned by `rotation` about its centre.
  void Box(const engine::Vector3& centre, const engine::Vector3& size,
           const engine::Quaternion& rotation = engine::Quaternion::Identity());
  // A surface of revolution about the x axis through `centre`: profile points are (x offset,
  // radius); normals from the profile's slope. `segments` around; `outward` false faces the axis.
  void Lathe(const engine::Vector3& centre, const std::vector<engine::Vector2>& profile, int segments,
             bool outward = true);
  // A ring tube (torus) in the plane through `centre` spanned by the two unit axes.
  void Torus(const engine::Vector3& centre, const engine::Vector3& axisA, const engine::Vector3& axisB,
             float ringRadius, float tubeRadius, int ringSegments, int tubeSegments);

  std::unique_ptr<engine::Mesh> Finish(const std::string& name) const;

 private:
  std::vector<engine::Vector3> v_, n_;
  std::vector<std::vector<uint32_t>> subMeshes_;
};

}  // namespace cargen
