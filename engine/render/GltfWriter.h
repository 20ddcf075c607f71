#pragma once
// Writes a Mesh as a glTF 2.0 file that LoadGltf reads back as the same mesh: positions and normals are
// mirrored in x into glTF's right-handed frame and each triangle turns counter-clockwise, the inverse of
// what the loader does. Each sub-mesh becomes one primitive of one mesh on one node. The loader gives
// every primitive its own vertices, so a mesh whose sub-meshes use vertex ranges one after another
// (as loaded meshes and generated ones do) comes back vertex for vertex; vertices shared between
// sub-meshes come back once per sub-mesh (and then vertices no triangle uses are left out). The same
// mesh always gives the same bytes.
#include <string>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/render/GltfLoader.h"

namespace engine {

struct GltfWriteOptions {
  // The buffer as base64 inside the .gltf; false writes it to a .bin beside the file (same stem).
  bool embedBuffer = true;
  std::vector<GltfMaterial> materials;  // textures are not written
  std::vector<int> subMeshMaterial;     // per sub-mesh: index into materials; -1 or left out for none
};

// False with the reason in `error` when the mesh cannot be written (no triangles, an empty sub-mesh,
// attribute counts that differ, a value that is not a number, a material that does not exist) or the
// file cannot be created.
bool WriteGltf(const Mesh& mesh, const std::string& path, std::string& error,
               const GltfWriteOptions& options = {});

}  // namespace engine
