#pragma once
// The build list of scenes (settings/build.json: index 0 the main menu, 1 car selection, 2-5 the game
// modes) and loading them by index or name, at once or in the background. Loading replaces the
// active scene: the event below is raised, the old scene is unloaded (objects marked
// DontDestroyOnLoad stay), the new one becomes active with its build index, and every OnCreate of the
// new scene runs before any OnStart.
//
// A background load reads and parses the file in its first frame, then builds a few objects per
// frame (the scene's roots stay switched off, so nothing of it runs early), and activates once built
// and allowed. The manager is a RuntimeSystem: it must not outlive its runtime.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/platform/AsyncOperation.h"

namespace engine {

class FileAssetStore;
class Runtime;
class Scene;
class SceneBuilder;

struct BuildListEntry {
  std::string name;
  std::string path;  // the scene file, relative to assets/
};

class SceneManager : public RuntimeSystem {
 public:
  // Reads the build list from `buildList` in the store (problems logged; the list is then empty).
  SceneManager(Runtime& runtime, FileAssetStore& store, std::string_view buildList = "settings/build.json");
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The manager gameplay code loads scenes through (the latest made that still lives), or null.
  static SceneManager* Current();

  bool LoadBuildList(std::string_view path);
  void SetBuildList(std::vector<BuildListEntry> entries) { entries_ = std::move(entries); }
  const std::vector<BuildListEntry>& BuildList() const { return entries_; }
  int SceneCountInBuildSettings() const { return static_cast<int>(entries_.size()); }
  // -1 for a name not in the list.
  int BuildIndexOf(std::string_view name) const;
  // The active scene's index in the build list, or -1 for a scene not loaded from it.
  int ActiveSceneBuildIndex() const;

  // Loads at once. False (logged, nothing changes) for an index or name not in the build list, or a
  // scene file that is missing or not a scene.
  bool LoadScene(int index);
  bool LoadScene(std::string_view name);
  // Starts a background load; null (logged, nothing changes) for an index or name not in the list.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

  // The oldest background load still under way, or null.
  const AsyncOperation* PendingLoad() const;

  // How many units (objects, component field sets) a background load builds per frame.
  void SetUnitsPerFrame(size_t units) { unitsPerFrame_ = units > 0 ? units : 1; }

  // Raised just before the active scene is replaced (the game flushes its preferences here).
  Event<> sceneChanging;
  // Raised after a new scene became active and its objects were created.
  Event<Scene&> sceneLoaded;

  void BeginFrame() override;
  void SceneUnloading(Scene& scene) override;

 private:
  struct Pending;
  SceneManager* previousManager_ = nullptr;

  bool CheckIndex(int index) const;
  bool Prepare(Pending& load);
  void Activate(Pending& load);
  void Advance(Pending& load);

  Runtime& runtime_;
  FileAssetStore& store_;
  std::vector<BuildListEntry> entries_;
  std::deque<std::unique_ptr<Pending>> queue_;
  size_t unitsPerFrame_ = 256;
};

}  // namespace engine
