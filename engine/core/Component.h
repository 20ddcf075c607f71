#pragma once
// A component: behaviour and data living on a scene object, driven by lifecycle hooks. Override only
// the hooks you need; the loop only calls the ones a type overrides.
#include <cstdint>
#include <vector>

#include "engine/core/Hooks.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class SceneObject;
class Scene;
class Runtime;
struct TypeInfo;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& Owner() const { return *owner_; }
  Scene& GetScene() const;
  Runtime& GetRuntime() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and past OnCreate.
  bool IsActiveAndEnabled() const { return live_; }
  bool IsCreated() const { return created_; }
  bool IsStarted() const { return started_; }
  bool IsDestroying() const { return destroyPending_; }

  const TypeInfo* Type() const { return type_; }
  uint32_t Hooks() const { return hooks_; }

  // Shortcuts to the owner's lookups (defined in SceneObject.h).
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

  // Resumable tasks run until their first wait at once, then resume from the loop. They stop when
  // stopped by handle, by StopAllTasks, or when the object is deactivated or destroyed.
  TaskHandle StartTask(Task task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void PerFrame() {}
  virtual void LateFrame() {}
  virtual void PerPhysicsStep() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnJointBreak(float /*breakForce*/) {}

 private:
  friend class SceneObject;
  friend class Runtime;

  SceneObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroyPending_ = false;
  // Positions in the runtime's hook lists (frame, late frame, physics step, pending start, focus).
  int32_t hookSlots_[5] = {-1, -1, -1, -1, -1};
};

template <typename T>
constexpr uint32_t HookMaskOf() {
  static_assert(std::is_base_of_v<Component, T>);
  using detail::Overrides;
  uint32_t mask = 0;
  if (Overrides(&T::PerFrame)) mask |= kHookPerFrame;
  if (Overrides(&T::LateFrame)) mask |= kHookLateFrame;
  if (Overrides(&T::PerPhysicsStep)) mask |= kHookPerPhysicsStep;
  if (Overrides(&T::OnApplicationFocus)) mask |= kHookApplicationFocus;
  if (Overrides(&T::OnCollisionEnter) || Overrides(&T::OnCollisionStay) || Overrides(&T::OnCollisionExit))
    mask |= kHookCollision;
  if (Overrides(&T::OnTriggerEnter) || Overrides(&T::OnTriggerExit)) mask |= kHookTrigger;
  if (Overrides(&T::OnJointBreak)) mask |= kHookJointBreak;
  return mask;
}

}  // namespace engine

#include "engine/core/SceneObject.h"
