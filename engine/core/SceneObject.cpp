/*
 * Keeps the scene tree linked and turns local poses into world poses on demand. A move only stamps
 * the object; the next read compares the stamps up the chain and, when they are newer, RefreshPose
 * recomputes from the topmost stale ancestor down. Conversions take a one-rotation shortcut while
 * the whole chain has unit scale, and otherwise go through the parents one level at a time.
 * Changes of activity, parent or components are passed to the Runtime once the object's own state
 * is updated.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene) { SetName(std::move(name)); }

SceneObject::~SceneObject() = default;

Runtime& SceneObject::GetRuntime() const { return scene_->GetRuntime(); }

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::Error("[{}] layer {} refused: layers run from 0 to 31", Name(), layer);
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  GetRuntime().ObjectActivationChanged(*this);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // Starting at the new parent itself also refuses parenting an object to itself. A loop here
  // would keep every walk up the chain from ending.
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      log::Error("[{}] cannot become a child of its own descendant \"{}\"", Name(), parent->Name());
      return;
    }
  }
  if (parent && parent->scene_ != scene_) {
    log::Error("[{}] cannot be parented to \"{}\" in another scene", Name(), parent->Name());
    return;
  }
  // Read before relinking: afterwards these would be worked out under the new parent.
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();

  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
  // Ownership is taken out first, as erasing a slot that still held the object would delete it and
  // its subtree.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  (parent ? parent->children_ : scene_->roots_).push_back(std::move(self));
  // Needed even if no local value changes. With an own stamp of 9, seen at 9, and a new parent
  // stamped 4, the newest would still be 9 and the old world pose would pass as fresh.
  PoseChanged();

  // Only position and rotation are restored. The local scale stays, so the world scale can change
  // with the parent.
  if (keepWorldPose) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
  }
  GetRuntime().ObjectActivationChanged(*this);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
  // For "a/b" the head is "a" and "b" goes to the recursive call; without a slash the head is the
  // whole path. The first child matching the head decides: a later sibling of the same name is not
  // tried if the rest isn't found.
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& child : children_) {
    if (child->destroyPending_ || child->Name() != head) continue;
    if (slash == std::string_view::npos) return child.get();
    return child->FindChild(path.substr(slash + 1));
  }
  return nullptr;
}

SceneObject& SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

size_t SceneObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void SceneObject::SetAsLastSibling() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  if (it == list.end()) return;
  // Moves one entry and keeps the others in order: with this object first, [a, b, c] becomes [b,
  // c, a].
  std::rotate(it, it + 1, list.end());
}

void SceneObject::RefreshPose() const {
  const bool unitScale = localScale_ == Vector3::One();
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    unscaled_ = unitScale;
    poseSeen_ = poseStamp_;
    return;
  }
  const SceneObject& p = *parent_;
  if (p.PoseStale()) p.RefreshPose();
  // The parent is fresh now, and the newest stamp it saw is the newest above this object.
  worldPosition_ =
      p.unscaled_ ? p.worldPosition_ + p.worldRotation_ * localPosition_ : p.TransformPoint(localPosition_);
  worldRotation_ = p.worldRotation_ * localRotation_;
  unscaled_ = unitScale && p.unscaled_;
  // Must equal what ChainStamp returns: own stamp 5 under a parent that saw 9 gives 9.
  poseSeen_ = std::max(poseStamp_, p.poseSeen_);
}

Vector3 SceneObject::LossyScale() const {
  if (Unscaled()) return Vector3::One();
  return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void SceneObject::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(const Quaternion& r) {
  // Takes the parent's turn off first: under a parent yawed 90 degrees, a world yaw of 120 is
  // stored as 30.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->Rotation()) * r : r);
}

Matrix4x4 SceneObject::LocalToWorldMatrix() const {
  // Unscaled() has just refreshed the pose, so the kept world fields can be read directly here and
  // in the conversions below.
  if (Unscaled()) return Matrix4x4::TRS(worldPosition_, worldRotation_, Vector3::One());
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

Matrix4x4 SceneObject::WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

namespace {
// An axis scaled to zero can't be inverted; it maps to 0 instead of spreading infinities.
float SafeInverse(float s) { return s == 0 ? 0.0f : 1.0f / s; }
Vector3 InverseScale(const Vector3& v, const Vector3& s) {
  return {v.x * SafeInverse(s.x), v.y * SafeInverse(s.y), v.z * SafeInverse(s.z)};
}
}  // namespace

Vector3 SceneObject::TransformPoint(const Vector3& local) const {
  if (Unscaled()) return worldPosition_ + worldRotation_ * local;
  // Scale, then rotate, then move: with scale 2, no rotation and position x = 10, local x = 3
  // becomes 16 in the parent's frame.
  const Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 SceneObject::InverseTransformPoint(const Vector3& world) const {
  if (Unscaled()) return Quaternion::Inverse(worldRotation_) * (world - worldPosition_);
  // Undoes the outermost ancestor first, then this object's steps in reverse: 16 - 10 = 6, divided
  // by 2 gives 3 again.
  const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  return InverseScale(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 SceneObject::InverseTransformDirection(const Vector3& world) const {
  return Quaternion::Inverse(Rotation()) * world;
}

Vector3 SceneObject::TransformVector(const Vector3& local) const {
  if (Unscaled()) return worldRotation_ * local;
  const Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vector3 SceneObject::InverseTransformVector(const Vector3& world) const {
  if (Unscaled()) return Quaternion::Inverse(worldRotation_) * world;
  const Vector3 inParent = parent_ ? parent_->InverseTransformVector(world) : world;
  return InverseScale(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo* type,
                                     uint32_t hooks) {
  Component* raw = component.get();
  raw->owner_ = this;
  raw->type_ = type;
  raw->hooks_ = hooks;
  components_.push_back(std::move(component));
  // Comes last, so the Runtime receives a component that is already owned and has its owner, type
  // and hooks set.
  GetRuntime().ComponentAdded(*raw);
  return raw;
}

}  // namespace engine
