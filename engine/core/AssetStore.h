#pragma once
// Where assets come from. The game installs one store (the file-backed one reads assets/); tests
// install a MemoryAssetStore. Assets "loadable by name" are looked up by their bare name.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Asset.h"
#include "engine/core/StringHash.h"

namespace engine {

class AssetStore {
 public:
  virtual ~AssetStore() = default;

  // The store in use, or null.
  static AssetStore* Current();
  static void SetCurrent(AssetStore* store);

  // An asset of the loadable-by-name set, or null when none of that name and type exists.
  virtual Asset* LoadByName(std::string_view name, const std::type_info& type) = 0;
  // An asset by its path relative to assets/, or null (the reason is logged).
  virtual Asset* Load(std::string_view path, const std::type_info& type) = 0;

  template <typename T>
  T* LoadByName(std::string_view name) {
    return dynamic_cast<T*>(LoadByName(name, typeid(T)));
  }
  template <typename T>
  T* Load(std::string_view path) {
    return dynamic_cast<T*>(Load(path, typeid(T)));
  }
};

// Assets held in memory: registered by code, for tests and generated content.
class MemoryAssetStore : public AssetStore {
 public:
  // Adds (or replaces) an asset under a name; the store owns it.
  template <typename T>
  T* Add(std::string name, std::unique_ptr<T> asset) {
    T* raw = asset.get();
    raw->SetPath(name);
    assets_[std::move(name)] = std::move(asset);
    return raw;
  }
  // Unloads (destroys) the asset of that name: references to it test as empty afterwards.
  void Remove(std::string_view name);

  Asset* LoadByName(std::string_view name, const std::type_info& type) override;
  Asset* Load(std::string_view path, const std::type_info& type) override;

 private:
  std::unordered_map<std::string, std::unique_ptr<Asset>, StringHash, std::equal_to<>> assets_;
};

// Installs a store for a scope and puts the previous one back after.
class ScopedAssetStore {
 public:
  explicit ScopedAssetStore(AssetStore& store) : previous_(AssetStore::Current()) {
    AssetStore::SetCurrent(&store);
  }
  ~ScopedAssetStore() { AssetStore::SetCurrent(previous_); }
  ScopedAssetStore(const ScopedAssetStore&) = delete;
  ScopedAssetStore& operator=(const ScopedAssetStore&) = delete;

 private:
  AssetStore* previous_;
};

}  // namespace engine
