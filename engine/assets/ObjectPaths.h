#pragma once
// Paths of objects inside a hierarchy ("Body/Wheel FL"), as content files write them. A step may end
// in "[k]" to pick the k-th (from 0) of several children with the same name: "Wheel[1]".
#include <string>
#include <string_view>

namespace engine {

class SceneObject;
class Component;
struct TypeInfo;

class ObjectPaths {
 public:
  // The descendant of `from` at `path` ("" is `from` itself), or null.
  static SceneObject* Find(const SceneObject& from, std::string_view path);
  // The path from `ancestor` down to `object` ("" when they are the same), with "[k]" where a name
  // is shared by earlier siblings. `object` must lie under `ancestor`.
  static std::string Relative(const SceneObject& ancestor, const SceneObject& object);
  // Names from the scene root, for messages ("Car/Body").
  static std::string FromRoot(const SceneObject& object);

  // The index-th component on `object` whose type is `type` or derives from it, or null.
  static Component* FindComponent(const SceneObject& object, const TypeInfo& type, size_t index);
  // How many components of `component`'s own type (or derived) come before it on its object.
  static size_t ComponentIndex(const Component& component);
};

}  // namespace engine
