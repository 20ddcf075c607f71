/*
 * Registers two loader functions with the asset store by file extension, one for glTF meshes and
 * one for images. Each returns the asset, or null with the reason written to error.
 */
#include "engine/render/RenderAssetLoaders.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderAssetLoaders() {
  const AssetLoader mesh = [](const AssetLoadRequest& request, std::string& error) -> std::unique_ptr<Asset> {
    // tinygltf reads the file itself: .gltf files name their buffers and images relative to it.
    auto result = LoadGltf(request.file);
    if (!result) {
      error = result.Error();
      return nullptr;
    }
    // Only the mesh is handed on; whatever else the result holds is destroyed on return.
    return std::move(result->mesh);
  };
  AssetLoaders::Register(".gltf", mesh);
  AssetLoaders::Register(".glb", mesh);
  const AssetLoader image = [](const AssetLoadRequest& request,
                               std::string& error) -> std::unique_ptr<Asset> {
    // Decodes the bytes the request already carries, where the mesh loader is given a file to
    // open.
    auto result = Texture::LoadMemory(request.text.data(), request.text.size(), request.path);
    if (!result) {
      error = result.Error();
      return nullptr;
    }
    return std::move(result.Value());
  };
  for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"}) AssetLoaders::Register(ext, image);
}

}  // namespace engine
