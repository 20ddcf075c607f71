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
  static LoadedAsset Load(const AssetLoadRequest& request);

  // A data asset from parsed JSON; field problems are logged with `file`. Fails when the type is
  // unknown or not an asset.
  static LoadedAsset ReadDataAsset(const Json& json, const std::string& file, AssetStore* store);
};

}  // namespace engine
