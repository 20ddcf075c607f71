#pragma once
// Assets read from the assets folder, by path relative to it, each loaded once and cached. Assets
// "loadable by name" live in resources/: LoadByName("Settings") reads resources/Settings.json.
//
// Data assets are JSON files {"type": "<registered asset type>", "fields": {...}}; template files
// ({"root": {...}}) load as Template assets; other kinds come from loaders registered by extension
// or asset type (AssetLoaders). A path that leaves the folder (a ".." step, an absolute path, a
// symlink pointing out) is refused and logged with the path. A missing file is logged once and gives
// null; a later call looks again, since the file may appear.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetPaths.h"
#include "engine/core/AssetStore.h"
#include "engine/core/LoadResult.h"
#include "engine/core/StringHash.h"

namespace engine {

class FileAssetStore : public AssetStore {
 public:
  explicit FileAssetStore(std::string root = AssetPaths::DefaultRoot());
  ~FileAssetStore() override;
  FileAssetStore(const FileAssetStore&) = delete;
  FileAssetStore& operator=(const FileAssetStore&) = delete;

  // The folder, as an absolute canonical path.
  const std::string& Root() const { return root_; }

  using AssetStore::Load;
  using AssetStore::LoadByName;
  Asset* LoadByName(std::string_view name, const std::type_info& type) override;
  Asset* Load(std::string_view path, const std::type_info& type) override;
  // Load without logging: the asset, or why not (content readers add the file and field).
  LoadResult<Asset*> TryLoad(std::string_view path, const std::type_info& type);

  // The absolute file for an asset path, or false with the reason when the path is refused.
  bool Resolve(std::string_view path, std::string& file, std::string& reason) const;
  // The text of a file in the folder (scene files, settings); false with the reason.
  bool ReadText(std::string_view path, std::string& text, std::string& reason) const;

  bool IsLoaded(std::string_view path) const;
  // Destroys the cached asset: references to it test as empty, and the next load reads the file again.
  void Unload(std::string_view path);
  void UnloadAll();

 private:
  Asset* Find(const std::string& path, const std::type_info& type, std::string& reason);
  std::unique_ptr<Asset> Read(const std::string& path, const std::type_info& type, std::string& reason,
                              bool& missing);

  std::string root_;
  std::unordered_map<std::string, std::unique_ptr<Asset>, StringHash, std::equal_to<>> cache_;
  std::set<std::string, std::less<>> reportedMissing_;
  std::vector<std::string> loading_;  // paths being read, to catch a file that includes itself
};

}  // namespace engine
