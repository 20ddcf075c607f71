#pragma once
// A scene object: a node in the scene hierarchy with a name, tag, layer, active flag, a local pose
// and the components it owns.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class Scene;
class Runtime;
struct TypeInfo;

class SceneObject : public Object {
 public:
  ~SceneObject() override;

  Scene& GetScene() const { return *scene_; }
  Runtime& GetRuntime() const;

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  // Layers run 0..31; anything else is refused with a log error.
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroying() const { return destroyPending_; }

  // Hierarchy.
  SceneObject* Parent() const { return parent_; }
  // True for `ancestor` itself and everything below it.
  bool IsSelfOrDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (o == &ancestor) return true;
    return false;
  }
  // Keeps the world pose by default, as moving a node in an editor does.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t index) const { return children_[index].get(); }
  SceneObject* FindChild(std::string_view name) const;  // direct children; "a/b" walks a path
  SceneObject& Root();
  size_t SiblingIndex() const;
  // Moves this object to the end of its parent's children (or of the scene's roots).
  void SetAsLastSibling();

  // Local pose.
  const Vector3& LocalPosition() const { return localPosition_; }
  const Quaternion& LocalRotation() const { return localRotation_; }
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    PoseChanged();
  }
  void SetLocalRotation(const Quaternion& r) {
    localRotation_ = r;
    PoseChanged();
  }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    PoseChanged();
  }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e.x, e.y, e.z)); }

  // World pose. Kept from the last time it was asked for until this object or one above it moves:
  // wheels, cameras and renderers ask many times a step.
  Vector3 Position() const {
    if (PoseStale()) RefreshPose();
    return worldPosition_;
  }
  Quaternion Rotation() const {
    if (PoseStale()) RefreshPose();
    return worldRotation_;
  }
  Vector3 LossyScale() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e.x, e.y, e.z)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
  }
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  // Whether this object and every one above it have a scale of exactly one: then its frame is its
  // world position and rotation, and points convert with one rotation.
  bool Unscaled() const {
    if (PoseStale()) RefreshPose();
    return unscaled_;
  }
  // The world pose in one look up the chain, for code that wants all of it.
  struct WorldFrame {
    Vector3 position;
    Quaternion rotation;
    bool unscaled;
    // A point of the object's frame in the world (the same as TransformPoint).
    Vector3 Point(const SceneObject& o, const Vector3& local) const {
      return unscaled ? position + rotation * local : o.TransformPoint(local);
    }
  };
  WorldFrame World() const {
    if (PoseStale()) RefreshPose();
    return {worldPosition_, worldRotation_, unscaled_};
  }
  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const;

  // Conversions between this object's frame and the world.
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Vector3 TransformVector(const Vector3& local) const;  // rotation and scale
  Vector3 InverseTransformVector(const Vector3& world) const;

  // Components.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  // Adds a component made elsewhere (by a type factory); the type tells which hooks it has.
  Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo* type, uint32_t hooks);
  size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(size_t index) const { return components_[index].get(); }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  void GetComponents(std::vector<T*>& out) const;
  // This object, then its ancestors.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // This object, then its descendants depth first.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

 private:
  friend class Scene;
  friend class Runtime;
  SceneObject(Scene& scene, std::string name);

  // Every change of a local pose or of the parent takes a new stamp from one counter that only
  // grows. A kept world pose is good while no object up the chain has a stamp newer than the newest
  // it was worked out under: a move costs one stamp however many objects hang below, and a read
  // looks up the chain, which in this game is a few objects deep.
  void PoseChanged() { poseStamp_ = ++poseCounter_; }
  uint64_t ChainStamp() const {
    uint64_t newest = poseStamp_;
    for (const SceneObject* p = parent_; p; p = p->parent_) newest = std::max(newest, p->poseStamp_);
    return newest;
  }
  bool PoseStale() const { return ChainStamp() != poseSeen_; }
  void RefreshPose() const;

  template <typename T>
  static T* FirstOf(const SceneObject& o);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
  template <typename T>
  T* FindInChildren(bool includeInactive) const;

  Scene* scene_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  Vector3 localPosition_ = Vector3::Zero();
  Quaternion localRotation_ = Quaternion::Identity();
  Vector3 localScale_ = Vector3::One();
  mutable Vector3 worldPosition_ = Vector3::Zero();
  mutable Quaternion worldRotation_ = Quaternion::Identity();
  inline static uint64_t poseCounter_ = 0;
  uint64_t poseStamp_ = ++poseCounter_;
  mutable uint64_t poseSeen_ = 0;  // the chain's newest stamp when the world pose was worked out
  mutable bool unscaled_ = true;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool constructing_ = false;  // built inside a construction batch: components wait for its end
};

// --- templates -----------------------------------------------------------------------------------

const TypeInfo* FindTypeInfo(const std::type_info& type);

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AddComponent(std::move(component), FindTypeInfo(typeid(T)), HookMaskOf<T>());
  return raw;
}

template <typename T>
T* SceneObject::FirstOf(const SceneObject& o) {
  for (const auto& c : o.components_) {
    if (c->IsDestroying()) continue;
    if (T* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
T* SceneObject::GetComponent() const {
  return FirstOf<T>(*this);
}

template <typename T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (T* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* t = FirstOf<T>(*o)) return t;
  }
  return nullptr;
}

template <typename T>
T* SceneObject::FindInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = FirstOf<T>(*this)) return t;
  for (const auto& child : children_)
    if (T* t = child->FindInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  return FindInChildren<T>(includeInactive);
}

template <typename T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  CollectInChildren<T>(out, includeInactive);
}

// Component shortcuts.
template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_->GetComponentInParent<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  owner_->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
