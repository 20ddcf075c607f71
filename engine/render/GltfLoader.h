#pragma once
// Meshes from glTF 2.0 files (.gltf with its buffers, or .glb). The file's default scene is flattened
// into one Mesh with the node transforms applied; each triangle primitive becomes a sub-mesh with
// the material slot it names. glTF is right-handed with counter-clockwise front faces: positions and
// normals are mirrored in x into the engine's left-handed frame (the asset's front, +z, stays its
// front and its right side, glTF's -x, becomes +x) and each triangle's order turns to clockwise. UVs are
// kept as written (v = 0 is the top row of an image). Broken files give an error that says what is
// wrong, never a crash.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/LoadResult.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

struct GltfMaterial {
  std::string name;
  Color baseColor = Color::White();
  int baseColorTexture = -1;  // index into GltfModel::textures
  float roughness = 1.0f;
  float metalness = 1.0f;
  Color emission = Color::Black();
  bool transparent = false;
  bool doubleSided = false;
};

struct GltfModel {
  std::unique_ptr<Mesh> mesh;
  std::vector<GltfMaterial> materials;
  std::vector<int> subMeshMaterial;  // per sub-mesh: index into materials, -1 for the default
  std::vector<std::unique_ptr<Texture>> textures;
};

LoadResult<GltfModel> LoadGltf(const std::string& path);

// Material assets for the model's materials (same order). Textures are referenced, not copied: keep
// `model.textures` alive as long as the materials.
std::vector<std::unique_ptr<Material>> CreateGltfMaterials(const GltfModel& model);

}  // namespace engine
