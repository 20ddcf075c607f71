#pragma once
// Mesh data: positions, normals, UVs and triangle lists (one per sub-mesh, each drawn with its own
// material slot). Pure data, shared by the renderer (which uploads it), the physics (mesh colliders)
// and the damage code (which bends vertices). Every change of the vertex data bumps Version(), so
// the users notice it once per frame or step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Bounds.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Mesh : public Asset {
 public:
  Mesh() = default;
  // A separate copy with the same data (for per-object copies that code may change).
  std::unique_ptr<Mesh> Clone() const;

  const std::vector<Vector3>& Vertices() const { return vertices_; }
  const std::vector<Vector3>& Normals() const { return normals_; }
  const std::vector<Vector2>& Uvs() const { return uvs_; }
  size_t VertexCount() const { return vertices_.size(); }
  // Replaces the positions; same-size writes reuse the storage (no allocation).
  void SetVertices(const std::vector<Vector3>& vertices);
  void SetNormals(const std::vector<Vector3>& normals);
  void SetUvs(const std::vector<Vector2>& uvs);

  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  const std::vector<uint32_t>& Triangles(int subMesh = 0) const;
  // Indices into the vertex list, three per triangle. Out-of-range indices are refused (logged).
  bool SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
  size_t TriangleIndexCount() const;  // over every sub-mesh

  void RecalculateNormals();  // area-weighted, per vertex
  void RecalculateBounds();
  const Bounds& GetBounds() const { return bounds_; }

  // Whether code may read the vertices (a mesh that is not readable only draws).
  bool IsReadable() const { return readable_; }
  void SetReadable(bool readable) { readable_ = readable; }

  uint64_t Version() const { return version_; }
  // Bumps only when the triangle lists change (not on vertex edits), so a renderer can keep its index
  // buffer while a deformed mesh streams new vertices.
  uint64_t TopologyVersion() const { return topologyVersion_; }
  void Clear();

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<std::vector<uint32_t>> subMeshes_ = std::vector<std::vector<uint32_t>>(1);
  Bounds bounds_;
  uint64_t version_ = 1;
  uint64_t topologyVersion_ = 1;
  bool readable_ = true;
};

}  // namespace engine
