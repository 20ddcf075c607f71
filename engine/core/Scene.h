#pragma once
// A loaded scene: the root objects it owns. The loop, hook lists and tasks belong to the Runtime; a
// scene is only the container, so objects can move between scenes (surviving a load) cheaply.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class Runtime;

class Scene {
 public:
  // A scene that is not live only stores objects (templates): they are never activated.
  Scene(Runtime& runtime, std::string name, bool live = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Runtime& GetRuntime() const { return *runtime_; }
  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  void SetBuildIndex(int index) { buildIndex_ = index; }
  bool IsLive() const { return live_; }

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  size_t RootCount() const { return roots_.size(); }
  SceneObject* RootAt(size_t index) const { return roots_[index].get(); }
  // A root by name, or a path "root/child/grandchild".
  SceneObject* Find(std::string_view path) const;

  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  void FindObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;

  // Destroys every object now, running their OnDisable and OnDestroy.
  void Clear();

 private:
  friend class Runtime;
  friend class SceneObject;

  Runtime* runtime_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  int buildIndex_ = -1;
  bool live_;
};

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  for (const auto& root : roots_)
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  for (const auto& root : roots_) root->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
