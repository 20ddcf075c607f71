/*
 * Copies stored object trees into scenes in two passes. CopyTree makes the objects and components
 * and records old and new ids; CopyInto then copies the fields, when the ids that references need
 * are already in the remap, and marks the copy with its template path. The Instantiate overloads
 * pick the runtime and scene and run the copy inside a construction batch. The stored trees sit in
 * a scene that is not live, found by its name.
 */
#include "engine/assets/Template.h"

#include <utility>
#include <vector>

#include "engine/assets/ContentOrigins.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kStoreName = "Template Store";

struct CopyState {
  std::vector<std::pair<const Component*, Component*>> components;
  std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
  RefRemap remap;
};

// The same copy as Runtime::Instantiate: objects and components first, fields once all exist.
SceneObject* CopyTree(const SceneObject& src, Scene& scene, SceneObject* parent, bool inactive,
                      CopyState& state) {
  SceneObject* o = scene.CreateObject(src.Name(), parent);
  // An inactive root is switched off before it gets components, and the stored active flag is then
  // skipped for it. Children are passed false, so they keep their own flag.
  if (inactive) o->SetActive(false);
  o->SetTag(src.Tag());
  o->SetLayer(src.Layer());
  o->SetLocalPosition(src.LocalPosition());
  o->SetLocalRotation(src.LocalRotation());
  o->SetLocalScale(src.LocalScale());
  if (!inactive) o->SetActive(src.ActiveSelf());
  state.remap.ids[src.Id()] = o->Id();
  state.objects.push_back({&src, o});
  for (size_t i = 0; i < src.ComponentCount(); ++i) {
    const Component* c = src.ComponentAt(i);
    // Left out of the remap and the pair list too, so the field pass does not visit it.
    if (c->IsDestroying()) continue;
    const TypeInfo* type = c->Type();
    if (!type || !type->create) {
      log::Error("[{}] a component cannot be copied: its type is not registered", src.Name());
      continue;
    }
    // create() returns an owner of a more general type; ownership is released and taken up again
    // as a Component.
    std::unique_ptr<Component> copy(static_cast<Component*>(type->create().release()));
    Component* raw = o->AddComponent(std::move(copy), type, type->hooks);
    raw->SetEnabled(c->Enabled());
    state.remap.ids[c->Id()] = raw->Id();
    state.components.push_back({c, raw});
  }
  for (size_t i = 0; i < src.ChildCount(); ++i) {
    const SceneObject* child = src.Child(i);
    if (!child->IsDestroying()) CopyTree(*child, scene, o, false, state);
  }
  return o;
}

}  // namespace

Template::~Template() {
  if (SceneObject* root = root_.Get()) root->GetRuntime().DestroyImmediate(root);
}

Scene& Template::StoreScene(Runtime& runtime) {
  for (size_t i = 0; i < runtime.SceneCount(); ++i) {
    Scene& s = runtime.SceneAt(i);
    // The name alone is not enough, since a live scene may carry the same one.
    if (!s.IsLive() && s.Name() == kStoreName) return s;
  }
  return runtime.CreateScene(kStoreName, false);
}

SceneObject* Template::CopyInto(Scene& scene, SceneObject* parent, bool rootInactive) const {
  const SceneObject* root = Root();
  if (!root) {
    log::Error("Template \"{}\" holds no objects (its runtime has gone)", Path());
    return nullptr;
  }
  CopyState state;
  SceneObject* copy = CopyTree(*root, scene, parent, rootInactive, state);
  for (auto& [src, dst] : state.components) {
    TypeRegistry::CopyFields(*src->Type(), *src, *dst, state.remap);
    ContentOrigins::CopyCurveSources(src->Id(), dst->Id());
  }
  // Nested instances stay instances in the copy.
  for (auto& [src, dst] : state.objects)
    if (const std::string* path = ContentOrigins::TemplateOf(*src)) ContentOrigins::SetTemplate(*dst, *path);
  // Runs after the loop on purpose: if the stored root is itself an instance of another template,
  // the loop has just recorded that path on the copy, and this one must win.
  ContentOrigins::SetTemplate(*copy, Path());
  return copy;
}

namespace {
SceneObject* InstantiateAt(const Template& original, SceneObject* parent, const Vector3* position,
                           const Quaternion* rotation) {
  Runtime* runtime = parent ? &parent->GetRuntime() : Runtime::Current();
  if (!runtime) {
    log::Error("Template \"{}\" cannot be instantiated: no runtime is running", original.Path());
    return nullptr;
  }
  Scene& scene = parent ? parent->GetScene() : runtime->ActiveScene();
  runtime->BeginConstruction();
  SceneObject* copy = original.CopyInto(scene, parent);
  // Position and rotation are given together or not at all. They are set before the batch ends.
  if (copy && position) copy->SetPositionAndRotation(*position, *rotation);
  runtime->EndConstruction();
  return copy;
}
}  // namespace

SceneObject* Instantiate(const Template& original, SceneObject* parent) {
  return InstantiateAt(original, parent, nullptr, nullptr);
}

SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent) {
  return InstantiateAt(original, parent, &position, &rotation);
}

}  // namespace engine
