/*
 * Stores a triangle mesh as vertex arrays plus one index list per sub-mesh. Changes to this data
 * raise version_, and those that touch the index lists raise topologyVersion_ as well, so the two
 * kinds can be told apart. Vertices must be set before triangles, because SetTriangles checks
 * indices against them. The setters leave normals and bounds alone; the Recalculate methods
 * refresh those.
 */
#include "engine/core/Mesh.h"

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<Mesh> Mesh::Clone() const {
  auto copy = std::make_unique<Mesh>();
  copy->SetName(Name());
  copy->vertices_ = vertices_;
  copy->normals_ = normals_;
  copy->uvs_ = uvs_;
  copy->subMeshes_ = subMeshes_;
  copy->bounds_ = bounds_;
  copy->readable_ = readable_;
  return copy;
}

void Mesh::SetVertices(const std::vector<Vector3>& vertices) {
  vertices_.assign(vertices.begin(), vertices.end());
  ++version_;
}

void Mesh::SetNormals(const std::vector<Vector3>& normals) {
  normals_.assign(normals.begin(), normals.end());
  ++version_;
}

void Mesh::SetUvs(const std::vector<Vector2>& uvs) {
  uvs_.assign(uvs.begin(), uvs.end());
  ++version_;
}

// Shrinking drops the triangles of the last sub-meshes, growing adds empty ones, and at least one
// always remains.
void Mesh::SetSubMeshCount(int count) {
  if (count < 1) count = 1;
  subMeshes_.resize(static_cast<size_t>(count));
  ++version_;
  ++topologyVersion_;
}

const std::vector<uint32_t>& Mesh::Triangles(int subMesh) const {
  // A static empty list gives an out-of-range request something lasting to refer to.
  static const std::vector<uint32_t> none;
  if (subMesh < 0 || subMesh >= SubMeshCount()) return none;
  return subMeshes_[static_cast<size_t>(subMesh)];
}

bool Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
  if (subMesh < 0) {
    log::Error("Mesh \"{}\": sub-mesh {} does not exist", Name(), subMesh);
    return false;
  }
  if (indices.size() % 3 != 0) {
    log::Error("Mesh \"{}\": {} indices do not make whole triangles", Name(), indices.size());
    return false;
  }
  // Every check comes before the first write, so a refused call leaves the mesh as it was.
  for (uint32_t i : indices) {
    if (i >= vertices_.size()) {
      log::Error("Mesh \"{}\": index {} is out of range ({} vertices)", Name(), i, vertices_.size());
      return false;
    }
  }
  // Setting sub-mesh 3 on a mesh with one creates 1 and 2 as empty lists.
  if (subMesh >= SubMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
  ++version_;
  ++topologyVersion_;
  return true;
}

size_t Mesh::TriangleIndexCount() const {
  size_t n = 0;
  for (const auto& s : subMeshes_) n += s.size();
  return n;
}

void Mesh::RecalculateNormals() {
  // Sums start at zero, and a vertex shared by several triangles collects all their normals before
  // the final normalisation.
  normals_.assign(vertices_.size(), Vector3::Zero());
  for (const auto& tris : subMeshes_) {
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      // Unnormalised cross product: larger triangles weigh more. Clockwise winding faces the viewer,
      // as everywhere in this left-handed engine.
      const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      normals_[a] = normals_[a] + n;
      normals_[b] = normals_[b] + n;
      normals_[c] = normals_[c] + n;
    }
  }
  for (auto& n : normals_) n = n.Normalized();
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Growing from the first vertex keeps the origin out of the box unless the vertices reach it.
  Bounds b(vertices_[0], Vector3::Zero());
  for (const auto& v : vertices_) b.Encapsulate(v);
  bounds_ = b;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  subMeshes_.assign(1, {});
  bounds_ = Bounds();
  ++version_;
  ++topologyVersion_;
}

}  // namespace engine
