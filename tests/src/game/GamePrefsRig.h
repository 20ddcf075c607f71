#pragma once
// A scene context with the player's preference store installed, kept in memory so each test starts
// from a fresh install (or whatever a case writes before it) and nothing reaches the disk.
#include <map>
#include <string>

#include "engine/core/FileSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "support/SceneTestContext.h"

namespace test {

class MemoryFileSystem final : public engine::FileSystem {
 public:
  bool WriteFile(const std::string& path, std::string_view bytes, std::string&) override {
    files[path] = std::string(bytes);
    return true;
  }
  bool ReadFile(const std::string& path, std::string& bytes, std::string& error) override {
    auto it = files.find(path);
    if (it == files.end()) {
      error = "no file " + path;
      return false;
    }
    bytes = it->second;
    return true;
  }
  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    auto it = files.find(from);
    if (it == files.end()) {
      error = "no file " + from;
      return false;
    }
    files[to] = std::move(it->second);
    files.erase(it);
    return true;
  }
  bool Exists(const std::string& path) override { return files.count(path) > 0; }
  bool Remove(const std::string& path, std::string&) override {
    files.erase(path);
    return true;
  }

  std::map<std::string, std::string> files;
};

class GamePrefsRig : public ::testing::Test {
 protected:
  GamePrefsRig() { engine::PreferenceStore::SetCurrent(&prefs); }
  ~GamePrefsRig() override { engine::PreferenceStore::SetCurrent(nullptr); }

  // Builds the objects made in `build` as one scene load does: OnCreate runs once all are set up.
  template <typename F>
  void Construct(F&& build) {
    ctx.runtime.BeginConstruction();
    build();
    ctx.runtime.EndConstruction();
  }

  SceneTestContext ctx;
  MemoryFileSystem files;
  engine::PreferenceStore prefs{"/prefs.json", files};
};

}  // namespace test
