#pragma once
// A mesh under construction: sub-meshes in order, each with the material asset the scene gives it.
// Geometry helpers build what tracks are made of: ribbons along a line, boxes, prisms.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace trackgen {

class TrackMesh {
 public:
  explicit TrackMesh(std::string name) : name_(std::move(name)) {}

  // Starts a sub-mesh drawn with `material` (a path under assets/); later geometry goes into it. A
  // material used before continues its sub-mesh.
  void Use(const std::string& material);

  uint32_t Vertex(const engine::Vector3& p, const engine::Vector3& normal, const engine::Vector2& uv);
  // Clockwise seen from the side `normal` points to (the engine's front faces); the order is turned
  // to agree with the first corner's normal.
  void Triangle(uint32_t a, uint32_t b, uint32_t c);
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

  // A strip between two polylines of equal length (left and right edge), facing up.
  void Ribbon(const std::vector<engine::Vector3>& left, const std::vector<engine::Vector3>& right,
              float uvScale);
  // A closed box of the given centre, half extents and heading (degrees about y).
  void Box(const engine::Vector3& centre, const engine::Vector3& half, float headingDegrees);
  // A wall of `height` and `thickness` along a polyline (its foot), with both faces and a top.
  void Wall(const std::vector<engine::Vector3>& foot, float height, float thickness);

  bool Empty() const { return vertices_.empty(); }
  size_t TriangleCount() const;
  const std::vector<std::string>& Materials() const { return materials_; }
  const std::string& Name() const { return name_; }
  // The engine mesh (sub-meshes in the order of Materials()).
  std::unique_ptr<engine::Mesh> Build() const;

 private:
  std::string name_;
  std::vector<engine::Vector3> vertices_, normals_;
  std::vector<engine::Vector2> uvs_;
  std::vector<std::string> materials_;
  std::vector<std::vector<uint32_t>> subMeshes_;
  size_t current_ = 0;
};

}  // namespace trackgen
