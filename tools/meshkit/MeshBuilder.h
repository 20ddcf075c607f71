#pragma once
// Builds the generated models' meshes (cars, the bike, the trailer) from surfaces and simple solids.
// Each sub-mesh keeps its own run of
// vertices (the way our glTF files store them); every triangle is turned so its front
// (Cross(b - a, c - a)) faces the way its first corner's normal points, so callers never think about
// winding.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace meshkit {

class MeshBuilder {
 public:
  // Starts the next sub-mesh (one material each).
  void BeginSubMesh();
  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  size_t VertexCount() const { return v_.size(); }

  uint32_t Vertex(const engine::Vector3& p, const engine::Vector3& n);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

  // Flat-faced box turned by `rotation` about its centre: 24 vertices.
  void Box(const engine::Vector3& centre, const engine::Vector3& size,
           const engine::Quaternion& rotation = engine::Quaternion::Identity());
  // A round tube from a to b, `segments` around; flat caps when `caps`. 2 (segments + 1) vertices,
  // and 2 (segments + 1) more for the caps.
  void Tube(const engine::Vector3& a, const engine::Vector3& b, float radius, int segments, bool caps = true);
  // A tube through a list of points with a round joint at each bend (one ring per point).
  void Path(const std::vector<engine::Vector3>& points, float radius, int segments);
  // A capsule from a to b (the caps' centres): 2 (segments + 1) (rings + 1) vertices.
  void Capsule(const engine::Vector3& a, const engine::Vector3& b, float radius, int segments, int rings = 4);
  // An ellipsoid with half-axes `radii`, turned by `rotation`: (segments + 1) (rings + 1) vertices.
  void Ellipsoid(const engine::Vector3& centre, const engine::Vector3& radii,
                 const engine::Quaternion& rotation, int segments, int rings);
  // A surface of revolution about the x axis through `centre`: profile points are (x offset, radius);
  // normals follow the profile's slope, away from the axis unless `outward` is false.
  // (segments + 1) * profile points vertices. Angles from `from` to `to` degrees (0 = +y, 90 = +z)
  // give an open arc; the full turn by default.
  void Lathe(const engine::Vector3& centre, const std::vector<engine::Vector2>& profile, int segments,
             bool outward = true, float from = 0, float to = 360);

  // A ring tube (torus) in the plane through `centre` spanned by the two unit axes.
  void Torus(const engine::Vector3& centre, const engine::Vector3& axisA, const engine::Vector3& axisB,
             float ringRadius, float tubeRadius, int ringSegments, int tubeSegments);

  std::unique_ptr<engine::Mesh> Finish(const std::string& name) const;

 private:
  // One ring of `segments` + 1 vertices around `axis` at `centre`, starting at the unit `u` (at right
  // angles to the axis); normals are `out` times the radial direction plus `along` times the axis.
  uint32_t Ring(const engine::Vector3& centre, const engine::Vector3& axis, const engine::Vector3& u,
                float radius, int segments, float out, float along);
  void Stitch(uint32_t ringA, uint32_t ringB, int segments);

  std::vector<engine::Vector3> v_, n_;
  std::vector<std::vector<uint32_t>> subMeshes_;
};

// The mesh mirrored across x = 0 (a left wheel from a right one), triangles turned to face out again.
std::unique_ptr<engine::Mesh> MirrorX(const engine::Mesh& mesh, const std::string& name);

}  // namespace meshkit
