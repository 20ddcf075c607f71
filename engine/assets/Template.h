#pragma once
// A template: a stored object tree (in a scene that never runs) that content and code copy. Template
// files load into the runtime's template store once and are cached by the asset store; components
// hold Ref<Template> fields for what they create at run time.
#include "engine/core/Asset.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector3.h"

namespace engine {

class Runtime;
class Scene;

class Template : public Asset {
 public:
  Template() = default;
  // Destroys the stored tree with the asset.
  ~Template() override;

  // The stored root, or null once the runtime holding it has gone.
  SceneObject* Root() const { return root_.Get(); }
  // Takes over a stored tree (in a scene that is not live, such as StoreScene()).
  void SetRoot(SceneObject* root) { root_ = root; }

  // The runtime's scene that holds stored templates (made on first use; it never runs).
  static Scene& StoreScene(Runtime& runtime);

  // Copies the tree into `scene` under `parent` (null: a root), references inside it remapped, and
  // records the copy as an instance of this template. With `rootInactive` the copy's root starts
  // switched off. Call inside a construction batch (or with rootInactive) so nothing runs before
  // every field is set.
  SceneObject* CopyInto(Scene& scene, SceneObject* parent, bool rootInactive = false) const;

 private:
  Ref<SceneObject> root_;
};

// Creates an instance in the parent's scene (or the active scene), like Runtime::Instantiate, and
// remembers it as an instance of the template. Null (logged) when the template holds nothing.
SceneObject* Instantiate(const Template& original, SceneObject* parent = nullptr);
SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);

}  // namespace engine
