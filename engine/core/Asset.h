#pragma once
// Base of data assets (settings, curves, clips, meshes, templates): shared, read mostly, owned by an
// asset store. Components refer to them with Ref<T>, which tests as empty if the asset is unloaded.
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
 public:
  // Where the asset came from: a path relative to assets/, or a name for assets made in memory.
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

 private:
  std::string path_;
};

}  // namespace engine
