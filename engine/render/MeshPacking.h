#pragma once
// Turns a Mesh into the GPU layout: interleaved position, normal, uv per vertex (8 floats), and every
// sub-mesh's indices in one list. Missing normals or uvs are filled with zeros, so a mesh whose
// attribute lists disagree in length still draws.
#include <cstdint>
#include <vector>

#include "engine/core/Mesh.h"

namespace engine {

class MeshPacking {
 public:
  static constexpr size_t kFloatsPerVertex = 8;

  struct Range {
    uint32_t first;  // index of the first index
    uint32_t count;
  };

  // Reuses `out`'s storage: same-size meshes pack without allocating.
  static void PackVertices(const Mesh& mesh, std::vector<float>& out);
  // Returns the largest index (or 0 with no triangles).
  static uint32_t PackIndices(const Mesh& mesh, std::vector<uint32_t>& out, std::vector<Range>& ranges);
};

}  // namespace engine
