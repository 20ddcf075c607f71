#pragma once
// Loaders for asset kinds, by file extension (".gltf") or by the asset type asked for. The file
// store picks the type's loader first, then the extension's; ".json" files (data assets and
// templates) have a loader built in.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/Asset.h"
#include "engine/core/LoadResult.h"

namespace engine {

class FileAssetStore;

struct AssetLoadRequest {
  FileAssetStore& store;  // to resolve further paths the file names (Resolve / TryLoad)
  std::string path;       // relative to assets/, normalised
  std::string file;       // absolute
  std::string text;       // the file's bytes
  const std::type_info& type;
};

// The asset a loader made, or why it could not.
using LoadedAsset = LoadResult<std::unique_ptr<Asset>>;
using AssetLoader = std::function<LoadedAsset(const AssetLoadRequest& request)>;

class AssetLoaders {
 public:
  // The extension with its dot, any case. A later registration replaces an earlier one.
  static void Register(std::string_view extension, AssetLoader loader);
  static void RegisterForType(const std::type_info& type, AssetLoader loader);
  // The loader for a path and requested type, or null.
  static const AssetLoader* Find(std::string_view path, const std::type_info& type);
  // Extensions with a loader, for LoadByName ({".json", ...}).
  static std::vector<std::string> Extensions();
};

}  // namespace engine
