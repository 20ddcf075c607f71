/*
 * Flattens a mesh into plain arrays ready for upload. One pass interleaves the vertex attributes,
 * the other joins the index lists and records where each begins; both replace what the caller's
 * vectors held.
 */
#include "engine/render/MeshPacking.h"

namespace engine {

void MeshPacking::PackVertices(const Mesh& mesh, std::vector<float>& out) {
  const auto& v = mesh.Vertices();
  const auto& n = mesh.Normals();
  const auto& uv = mesh.Uvs();
  const size_t count = v.size();
  out.resize(count * kFloatsPerVertex);
  float* dst = out.data();
  // An attribute list counts only when its length matches the positions exactly, so the loop can
  // index it by i without running past its end.
  const bool hasNormals = n.size() == count;
  const bool hasUvs = uv.size() == count;
  for (size_t i = 0; i < count; ++i, dst += kFloatsPerVertex) {
    dst[0] = v[i].x;
    dst[1] = v[i].y;
    dst[2] = v[i].z;
    if (hasNormals) {
      dst[3] = n[i].x;
      dst[4] = n[i].y;
      dst[5] = n[i].z;
    } else {
      dst[3] = dst[4] = dst[5] = 0.0f;
    }
    if (hasUvs) {
      dst[6] = uv[i].x;
      dst[7] = uv[i].y;
    } else {
      dst[6] = dst[7] = 0.0f;
    }
  }
}

uint32_t MeshPacking::PackIndices(const Mesh& mesh, std::vector<uint32_t>& out, std::vector<Range>& ranges) {
  out.clear();
  ranges.clear();
  uint32_t largest = 0;
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    const auto& tris = mesh.Triangles(s);
    // Taken before the append, so first is the length so far: lists of 6 and 3 indices give {0, 6}
    // and {6, 3}.
    ranges.push_back({static_cast<uint32_t>(out.size()), static_cast<uint32_t>(tris.size())});
    for (uint32_t i : tris) largest = i > largest ? i : largest;
    out.insert(out.end(), tris.begin(), tris.end());
  }
  return largest;
}

}  // namespace engine
