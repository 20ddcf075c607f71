#pragma once
#include <string>
#include <string_view>

#include "engine/core/FileSystem.h"

namespace Zavrin {

// The player's files as they are, never written: what a replay runs on, so that watching a race
// neither earns score nor changes a setting.
class ReadOnlyFiles final : public engine::FileSystem {
 public:
  bool WriteFile(const std::string&, std::string_view, std::string&) override { return true; }
  bool ReadFile(const std::string& path, std::string& bytes, std::string& error) override {
    return Real().ReadFile(path, bytes, error);
  }
  bool Rename(const std::string&, const std::string&, std::string&) override { return true; }
  bool Exists(const std::string& path) override { return Real().Exists(path); }
  bool Remove(const std::string&, std::string&) override { return true; }
};

}  // namespace Zavrin
