/*
 * Maps file extensions to two loader functions: one reads a glTF file into a Mesh, the other
 * decodes image bytes into a Texture. Either passes the underlying loader's error text on
 * unchanged when it fails.
 */
#include "engine/render/RenderAssetLoaders.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderAssetLoaders() {
  const AssetLoader mesh = [](const AssetLoadRequest& request) {
    // tinygltf reads the file itself: .gltf files name their buffers and images relative to it.
    auto result = LoadGltf(request.file);
    if (!result) return LoadedAsset::Fail(result.Error());
    return LoadedAsset::Ok(std::move(result->mesh));
  };
  AssetLoaders::Register(".gltf", mesh);
  AssetLoaders::Register(".glb", mesh);
  // The bytes are already in the request, so the path only names the texture and the error.
  const AssetLoader image = [](const AssetLoadRequest& request) {
    auto result = Texture::LoadMemory(request.text.data(), request.text.size(), request.path);
    if (!result) return LoadedAsset::Fail(result.Error());
    return LoadedAsset::Ok(std::move(result.Value()));
  };
  for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"}) AssetLoaders::Register(ext, image);
}

}  // namespace engine
