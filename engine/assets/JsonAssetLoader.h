#pragma once
// The built-in loader of .json assets: data assets {"type": "<asset type>", "fields": {...}} and
// template files {"root": {...}} (built into the runtime's template store).
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ContentJson.h"

namespace engine {

class AssetStore;

class JsonAssetLoader {
 public:
  static std::unique_ptr<Asset> Load(const AssetLoadRequest& request, std::string& error);

  // A data asset from parsed JSON; field problems are logged with `file`. Null with `error` when the
  // type is unknown or not an asset.
  static std::unique_ptr<Asset> ReadDataAsset(const Json& json, const std::string& file, AssetStore* store,
                                              std::string& error);
};

}  // namespace engine
