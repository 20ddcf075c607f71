/*
 * Builds a scene's object tree, looks objects up by path or tag, and tears the tree down. An
 * object belongs to its parent's child list or, without a parent, to the scene's root list.
 * Creation and destruction both go through the Runtime, which is told of each new object once it
 * is linked in.
 */
#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name, bool live)
    : runtime_(&runtime), name_(std::move(name)), live_(live) {}

Scene::~Scene() { Clear(); }

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  // A parent from another scene is dropped, so the new object becomes a root here.
  if (parent && &parent->GetScene() != this) parent = nullptr;
  std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
  SceneObject* raw = object.get();
  raw->parent_ = parent;
  // Marked and queued before ObjectActivationChanged below, so the Runtime can already see that
  // the object belongs to the open batch.
  if (runtime_->Constructing()) {
    raw->constructing_ = true;
    runtime_->constructed_.push_back(raw->Id());
  }
  if (parent) {
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  runtime_->ObjectActivationChanged(*raw);
  return raw;
}

SceneObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& root : roots_) {
    // The first live root with the name decides: for "car/wheel" with two roots named "car", only
    // the first is searched for "wheel".
    if (root->IsDestroying() || root->Name() != head) continue;
    if (slash == std::string_view::npos) return root.get();
    return root->FindChild(path.substr(slash + 1));
  }
  return nullptr;
}

namespace {
// First active object with the tag, depth first; no list is built, it may run every frame.
SceneObject* FirstTagged(const SceneObject& o, std::string_view tag) {
  if (!o.ActiveInHierarchy() || o.IsDestroying()) return nullptr;
  if (o.CompareTag(tag)) return const_cast<SceneObject*>(&o);
  for (size_t i = 0; i < o.ChildCount(); ++i)
    if (SceneObject* found = FirstTagged(*o.Child(i), tag)) return found;
  return nullptr;
}

void CollectTagged(const SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
  if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
  if (o.CompareTag(tag)) out.push_back(const_cast<SceneObject*>(&o));
  for (size_t i = 0; i < o.ChildCount(); ++i) CollectTagged(*o.Child(i), tag, out);
}
}  // namespace

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& root : roots_)
    if (SceneObject* found = FirstTagged(*root, tag)) return found;
  return nullptr;
}

// Appends in depth-first order and leaves what is already in the list.
void Scene::FindObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  for (const auto& root : roots_) CollectTagged(*root, tag, out);
}

void Scene::Clear() {
  // Back to front, so that destroying one root never moves the ones still to visit.
  while (!roots_.empty()) runtime_->DestroyImmediate(roots_.back().get());
}

}  // namespace engine
