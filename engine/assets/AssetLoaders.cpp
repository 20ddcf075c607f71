/*
 * Two maps in one function-local static hold the loaders, so registering works even while other
 * static objects are still being constructed. A lookup by asset type wins over one by file
 * extension.
 */
#include "engine/assets/AssetLoaders.h"

#include <map>
#include <typeindex>
#include <vector>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/JsonAssetLoader.h"

namespace engine {
namespace {

struct Loaders {
  std::map<std::string, AssetLoader, std::less<>> byExtension;
  std::map<std::type_index, AssetLoader> byType;
  Loaders() { byExtension[".json"] = &JsonAssetLoader::Load; }
};

Loaders& Get() {
  static Loaders loaders;
  return loaders;
}

}  // namespace

void AssetLoaders::Register(std::string_view extension, AssetLoader loader) {
  // The "x" gives Extension a file name to work on: "GLTF" and ".gltf" both end as ".gltf", the
  // form Find derives from a path.
  std::string ext = AssetPaths::Extension(
      std::string("x") + (extension.empty() || extension[0] != '.' ? "." : "") + std::string(extension));
  Get().byExtension[ext] = std::move(loader);
}

void AssetLoaders::RegisterForType(const std::type_info& type, AssetLoader loader) {
  Get().byType[std::type_index(type)] = std::move(loader);
}

// The pointer leads into a map node, so later registrations leave it valid, though one for the
// same key changes the loader behind it.
const AssetLoader* AssetLoaders::Find(std::string_view path, const std::type_info& type) {
  Loaders& l = Get();
  if (auto it = l.byType.find(std::type_index(type)); it != l.byType.end()) return &it->second;
  if (auto it = l.byExtension.find(AssetPaths::Extension(path)); it != l.byExtension.end())
    return &it->second;
  return nullptr;
}

std::vector<std::string> AssetLoaders::Extensions() {
  std::vector<std::string> out{".json"};
  for (const auto& [ext, loader] : Get().byExtension)
    if (ext != ".json") out.push_back(ext);
  return out;
}

}  // namespace engine
