#pragma once
// Checks content files the way the game reads them: scenes, templates, data assets and the project
// settings. Every problem the readers log (unknown components and fields, wrong value types,
// dangling references, paths outside assets/, missing assets, malformed JSON) is collected with its
// file, object path and field. Scenes are built into a scene that never runs, so no game code runs.
// Register the types (game and engine) before running it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"

namespace engine {

class FileAssetStore;

class ContentValidator {
 public:
  explicit ContentValidator(std::string assetsRoot);

  // Checks the given files and folders (paths relative to the working folder or to the assets
  // folder), or the whole assets folder when none are given. Returns the number of problems.
  size_t Run(const std::vector<std::string>& paths = {});

  const std::vector<std::string>& Problems() const { return problems_; }
  // Things worth knowing that do not make the content wrong (a build-list scene not made yet).
  const std::vector<std::string>& Warnings() const { return warnings_; }
  size_t FilesChecked() const { return checked_; }
  size_t FilesSkipped() const { return skipped_; }

 private:
  void CheckFile(FileAssetStore& store, const std::string& relative);
  void CheckBuildList(FileAssetStore& store, const std::string& relative, const Json& json);
  void Problem(std::string text);

  std::string root_;
  std::vector<std::string> problems_;
  std::vector<std::string> warnings_;
  size_t checked_ = 0;
  size_t skipped_ = 0;
};

}  // namespace engine
