/*
 * Maps asset paths to files below one root folder, reads them through the registered loaders and
 * owns the results in a cache keyed by normalised path. Load and LoadByName add logging on top of
 * TryLoad, which asks Find for a cached asset and otherwise has Read make one. Loaders receive the
 * store and may call back into it for further files, so TryLoad can be entered again before it
 * returns. Pointers handed out stay valid until the asset is unloaded or the store is destroyed.
 */
#include "engine/assets/FileAssetStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Whether the asset may be handed out as the requested type. Asset and Object accept anything, and
// an exact match needs no registry. Otherwise the registry decides, and an asset of an
// unregistered type does not fit a registered one.
bool TypeFits(const Asset& asset, const std::type_info& type) {
  if (type == typeid(Asset) || type == typeid(Object) || typeid(asset) == type) return true;
  const TypeInfo* wanted = TypeRegistry::Global().Find(type);
  if (!wanted) return true;  // an unregistered type: the caller's cast decides
  const TypeInfo* actual = TypeRegistry::Global().Find(typeid(asset));
  return actual && actual->IsA(*wanted);
}

std::string TypeName(const std::type_info& type) {
  const TypeInfo* t = TypeRegistry::Global().Find(type);
  return t ? t->name : std::string(type.name());
}

// Binary mode keeps the bytes as they are in the file. An empty file gives an empty text and true.
bool ReadFile(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = std::move(s).str();
  return true;
}

}  // namespace

FileAssetStore::FileAssetStore(std::string root) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(root, ec), ec);
  root_ = ec ? root : p.string();
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  // Only logged: the store is still constructed, and later loads fail one by one.
  if (!fs::is_directory(root_, ec)) log::Error("Asset folder \"{}\" does not exist", root_);
}

// Empties the cache while all members still exist, because a template being destroyed may call
// back into the store.
FileAssetStore::~FileAssetStore() { UnloadAll(); }

// Checks twice: Normalize refuses bad path text, then the canonical form shows where links really
// lead. The file need not exist, and `file` is written only on success.
bool FileAssetStore::Resolve(std::string_view path, std::string& file, std::string& reason) const {
  std::string normalized;
  if (!AssetPaths::Normalize(path, normalized, reason)) return false;
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::path(root_) / normalized, ec);
  if (ec) {
    reason = "it cannot be resolved: " + ec.message();
    return false;
  }
  const std::string c = canonical.string();
  // The character after the root must be a slash. With root "/g/assets", the path
  // "/g/assets2/a.json" matches the first 9 characters but has '2' next, so it is refused. The
  // root itself is refused as too short.
  if (c.size() <= root_.size() || c.compare(0, root_.size(), root_) != 0 || c[root_.size()] != '/') {
    reason = "it resolves to \"" + c + "\", outside the assets folder (a link pointing out)";
    return false;
  }
  file = c;
  return true;
}

bool FileAssetStore::ReadText(std::string_view path, std::string& text, std::string& reason) const {
  std::string file;
  if (!Resolve(path, file, reason)) return false;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    reason = "no such file (" + file + ")";
    return false;
  }
  if (!ReadFile(file, text)) {
    reason = "it cannot be read (" + file + ")";
    return false;
  }
  return true;
}

// Expects a normalised path. Null means not cached, just dropped, or of the wrong type; only the
// last sets the reason and leaves the entry in place, which is how TryLoad tells them apart.
Asset* FileAssetStore::Find(const std::string& path, const std::type_info& type, std::string& reason) {
  auto it = cache_.find(path);
  if (it == cache_.end()) return nullptr;
  Asset* asset = it->second.get();
  // A template whose runtime has gone holds nothing any more: read it again.
  if (auto* t = dynamic_cast<Template*>(asset); t && !t->Root()) {
    cache_.erase(it);
    return nullptr;
  }
  if (!TypeFits(*asset, type)) {
    reason = "it holds a " + TypeName(typeid(*asset)) + ", not a " + TypeName(type);
    return nullptr;
  }
  return asset;
}

// Makes the asset without touching the cache. Each null return comes with a reason, and `missing`
// is set only when there is no such file.
std::unique_ptr<Asset> FileAssetStore::Read(const std::string& path, const std::type_info& type,
                                            std::string& reason, bool& missing) {
  std::string file;
  if (!Resolve(path, file, reason)) return nullptr;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    missing = true;
    reason = "no such file (" + file + ")";
    return nullptr;
  }
  const AssetLoader* loader = AssetLoaders::Find(path, type);
  if (!loader) {
    reason =
        "no loader reads " + (AssetPaths::Extension(path).empty() ? "files without an extension"
                                                                  : AssetPaths::Extension(path) + " files");
    return nullptr;
  }
  AssetLoadRequest request{*this, path, file, {}, type};
  if (!ReadFile(file, request.text)) {
    reason = "it cannot be read (" + file + ")";
    return nullptr;
  }
  LoadedAsset loaded = (*loader)(request);
  std::unique_ptr<Asset> asset = loaded ? std::move(loaded.Value()) : nullptr;
  if (asset) {
    asset->SetPath(path);
    // A name set by the loader wins; otherwise "resources/Settings.json" becomes "Settings".
    if (asset->Name().empty()) asset->SetName(fs::path(path).stem().string());
  } else {
    reason = loaded.Error().empty() ? "its loader gave nothing" : loaded.Error();
  }
  return asset;
}

// Cache first, then the cycle check, then the file. Failures are not cached, so the next call
// tries again.
LoadResult<Asset*> FileAssetStore::TryLoad(std::string_view path, const std::type_info& type) {
  using Result = LoadResult<Asset*>;
  bool missing = false;
  std::string normalized;
  std::string reason;
  if (!AssetPaths::Normalize(path, normalized, reason)) return Result::Fail(std::move(reason));
  if (cache_.count(normalized)) {
    Asset* cached = Find(normalized, type, reason);
    if (cached) return Result::Ok(cached);
    // Still cached but of another type; else it was dropped: read it again.
    if (cache_.count(normalized)) return Result::Fail(std::move(reason));
  }
  // loading_ is the chain of files now being read. If a.json loads b.json and that asks for
  // a.json, the chain holds 2 files and the load fails here instead of recursing without end.
  if (std::find(loading_.begin(), loading_.end(), normalized) != loading_.end())
    return Result::Fail("it refers to itself (through " + std::to_string(loading_.size()) + " files)");
  loading_.push_back(normalized);
  std::unique_ptr<Asset> asset = Read(normalized, type, reason, missing);
  loading_.pop_back();
  if (!asset) return Result::Fail(std::move(reason));
  Asset* raw = asset.get();
  // Cached before the type check, so after a mismatch the asset stays and a later request for a
  // fitting type needs no new read.
  cache_[normalized] = std::move(asset);
  if (!TypeFits(*raw, type))
    return Result::Fail("it holds a " + TypeName(typeid(*raw)) + ", not a " + TypeName(type));
  return Result::Ok(raw);
}

Asset* FileAssetStore::Load(std::string_view path, const std::type_info& type) {
  std::string normalized;
  std::string reason;
  if (!AssetPaths::Normalize(path, normalized, reason)) {
    log::Error("Asset path \"{}\" refused: {}", path, reason);
    return nullptr;
  }
  std::string file;
  // Resolved here, ahead of TryLoad, to have the file name for the missing-file message.
  if (!Resolve(normalized, file, reason)) {
    log::Error("Asset path \"{}\" refused: {}", path, reason);
    return nullptr;
  }
  std::error_code ec;
  // A cached asset is served even when its file has since gone.
  if (!cache_.count(normalized) && !fs::is_regular_file(file, ec)) {
    // Said once; every call looks again, since the file may appear.
    if (reportedMissing_.insert(normalized).second)
      log::Error("Asset \"{}\" not found: no file {}", path, file);
    return nullptr;
  }
  // Forgotten once found, so that a file which disappears later is reported again.
  reportedMissing_.erase(normalized);
  const LoadResult<Asset*> asset = TryLoad(normalized, type);
  if (!asset) {
    log::Error("Asset \"{}\" not loaded: {}", path, asset.Error());
    return nullptr;
  }
  return asset.Value();
}

// Tries the registered extensions in order and commits to the first that is cached or has a file;
// if that one fails to load, the others are not tried.
Asset* FileAssetStore::LoadByName(std::string_view name, const std::type_info& type) {
  std::string normalized;
  std::string reason;
  if (!AssetPaths::Normalize(name, normalized, reason)) {
    log::Error("Asset name \"{}\" refused: {}", name, reason);
    return nullptr;
  }
  std::error_code ec;
  for (const std::string& ext : AssetLoaders::Extensions()) {
    const std::string path = "resources/" + normalized + ext;
    std::string file;
    if (cache_.count(path) || (Resolve(path, file, reason) && fs::is_regular_file(file, ec))) {
      reportedMissing_.erase("name:" + normalized);
      return Load(path, type);
    }
  }
  // The "name:" prefix keeps names apart from the paths that Load puts in the same set.
  if (reportedMissing_.insert("name:" + normalized).second) {
    log::Error("No asset named \"{}\" in resources/ (looked for resources/{}.json)", name, normalized);
  }
  return nullptr;
}

bool FileAssetStore::IsLoaded(std::string_view path) const {
  std::string normalized, reason;
  return AssetPaths::Normalize(path, normalized, reason) && cache_.count(normalized);
}

void FileAssetStore::Unload(std::string_view path) {
  std::string normalized, reason;
  if (!AssetPaths::Normalize(path, normalized, reason)) return;
  auto it = cache_.find(normalized);
  if (it != cache_.end()) cache_.erase(it);
}

// The loop tests the cache afresh each time, so an asset loaded during a destructor is removed as
// well.
void FileAssetStore::UnloadAll() {
  // One at a time: destroying a template may look assets up.
  while (!cache_.empty()) cache_.erase(cache_.begin());
}

}  // namespace engine
