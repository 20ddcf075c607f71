#pragma once
// The runtime: the frame loop, the loaded scenes, the hook lists, the resumable tasks and deferred
// destruction. One exists while the game (or a test) runs.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Vector3.h"

namespace engine {

struct RuntimeStats {
  uint64_t frames = 0;
  uint64_t physicsSteps = 0;
  int stepsLastFrame = 0;
  uint64_t droppedSteps = 0;  // backlog dropped when a frame needed more than the cap
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process, or null when none runs.
  static Runtime* Current();

  // --- scenes ---
  Scene& ActiveScene() { return *active_; }
  // Holds the objects that survive scene loads.
  Scene& PersistentScene();
  // A new live scene (not active until SetActiveScene), or a store for templates.
  Scene& CreateScene(std::string name, bool live = true);
  void SetActiveScene(Scene& scene);
  // Destroys the scene and everything in it, at once.
  void UnloadScene(Scene& scene);
  size_t SceneCount() const { return scenes_.size(); }
  Scene& SceneAt(size_t index) { return *scenes_[index]; }
  void DontDestroyOnLoad(SceneObject& object);
  // Marks the start of a scene for TimeSinceLevelLoad.
  void MarkLevelLoaded();

  // Finds across the live scenes.
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;

  // --- the loop ---
  // One frame that took `realSeconds` of real time. Not-a-number or negative times count as 0
  // (logged); a long frame runs at most MaxStepsPerFrame physics steps and drops the backlog.
  void Frame(double realSeconds);
  void SetMaxStepsPerFrame(int steps);
  int MaxStepsPerFrame() const { return maxStepsPerFrame_; }
  const RuntimeStats& Stats() const { return stats_; }
  // Safe from inside a system's own call: see RuntimeSystem.
  void AddSystem(RuntimeSystem* system);
  void RemoveSystem(RuntimeSystem* system);
  void NotifyApplicationFocus(bool focused);

  // --- objects ---
  // Objects built inside a construction batch get their OnCreate (and OnEnable) only when the
  // outermost batch ends, so a whole scene or template is wired up before any of it runs.
  void BeginConstruction();
  void EndConstruction();
  bool Constructing() const { return constructionDepth_ > 0; }
  // Puts a subtree built earlier under an inactive root (a scene loaded over several frames) into
  // the current batch, so its hooks too wait for the batch's end.
  void JoinConstruction(SceneObject& root);

  // A deep copy of `original` (from a template store or a live scene). Designer fields are copied
  // through the type registry; references that point inside the original point into the copy.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                           SceneObject* parent = nullptr);

  // Deferred: the object goes at the end of the current physics step or frame.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(SceneObject* object);
  void DestroyImmediate(Component* component);
  void FlushDestroyed();

  TaskScheduler& Tasks() { return tasks_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Scene;

  enum HookList : int { kListFrame, kListLate, kListPhysics, kListStart, kListFocus, kListCount };
  struct List {
    std::vector<Component*> items;
    int iterating = 0;
    bool holes = false;
  };

  void ListAdd(int list, Component* c);
  void ListRemove(int list, Component* c);
  void CompactList(int list);
  template <typename F>
  void ForEachIn(int list, F f);

  void RunStarts();
  void RunHook(int list, void (Component::*hook)());
  template <typename F>
  void ForEachSystem(F f);

  // Activation.
  void ObjectActivationChanged(SceneObject& object);
  void Activate(Component& c);
  void Deactivate(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);
  void ComponentAdded(Component& c);
  void ComponentEnabledChanged(Component& c);
  void PropagateActive(SceneObject& object, bool parentActive);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void RunOnDestroy(SceneObject& object);
  void MarkDestroying(SceneObject& object);
  SceneObject* CloneTree(const SceneObject& src, Scene& scene, SceneObject* parent,
                         std::vector<std::pair<const Component*, Component*>>& pairs, struct RefRemap& remap);

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  List lists_[kListCount];
  // Ids, not pointers: an entry may already be gone with its parent when its turn comes.
  std::vector<ObjectId> destroyQueue_;
  std::vector<ObjectId> destroyScratch_;
  std::vector<ObjectId> constructed_;
  struct ActivationScratch {
    std::vector<std::pair<SceneObject*, bool>> changed, stack;
    std::vector<ObjectId> ids;
  };
  ActivationScratch activationScratch_;  // PropagateActive's lists, kept between calls
  // Like a hook list: a system removed during a pass leaves a hole, closed after the outermost pass.
  std::vector<RuntimeSystem*> systems_;
  int systemPasses_ = 0;
  bool systemHoles_ = false;
  TaskScheduler tasks_;
  RuntimeStats stats_;
  double accumulator_ = 0;
  int maxStepsPerFrame_ = 8;
  int constructionDepth_ = 0;
};

template <typename T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
  for (const auto& s : scenes_)
    if (s->IsLive())
      if (T* t = s->FindObjectOfType<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
void Runtime::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  for (const auto& s : scenes_)
    if (s->IsLive()) s->FindObjectsOfType<T>(out, includeInactive);
}

}  // namespace engine
