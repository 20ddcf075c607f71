/*
 * Keeps the process-wide current store, a pointer that is not owned, and implements the in-memory
 * store, where a path and a name are the same key.
 */
#include "engine/core/AssetStore.h"

namespace engine {
namespace {
AssetStore* g_store = nullptr;
}  // namespace

AssetStore* AssetStore::Current() { return g_store; }
void AssetStore::SetCurrent(AssetStore* store) { g_store = store; }

// An unknown name is ignored.
void MemoryAssetStore::Remove(std::string_view name) {
  auto it = assets_.find(name);
  if (it != assets_.end()) assets_.erase(it);
}

// Names are unique here; the typed overloads check the type.
Asset* MemoryAssetStore::LoadByName(std::string_view name, const std::type_info&) {
  auto it = assets_.find(name);
  return it == assets_.end() ? nullptr : it->second.get();
}

Asset* MemoryAssetStore::Load(std::string_view path, const std::type_info& type) {
  return LoadByName(path, type);
}

}  // namespace engine
