#pragma once
// Writes scenes and templates in the format SceneBuilder reads, so tools can generate content and a
// load, save and load again gives the same objects: template instances stay instances (the values
// that differ from the template become overrides), references become local ids (or an instance's id
// with a path inside it), assets become paths.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/assets/ValueWriter.h"

namespace engine {

class AssetStore;
class Scene;
class SceneObject;
class Component;
class Template;
class Asset;

class SceneWriter {
 public:
  explicit SceneWriter(AssetStore* store);
  ~SceneWriter();

  // {"format": 1, "objects": [...]}: every root of the scene.
  Json WriteScene(const Scene& scene);
  Json WriteObjects(const std::vector<const SceneObject*>& roots);
  // {"format": 1, "root": {...}}.
  Json WriteTemplate(const SceneObject& root);
  // {"type": "<asset type>", "fields": {...}}: a data asset; null (logged) for an unregistered type.
  Json WriteAsset(const Asset& asset);

  // Writes the JSON text to a file; false with the reason.
  static bool SaveFile(const Json& json, const std::string& file, std::string& error);

 private:
  struct Instance;
  struct Address {
    ObjectId holder;  // the object or component whose id the reference names
    std::string path;
    const TypeInfo* component = nullptr;
    size_t index = 0;
  };
  class Encoder;
  class TemplateSide;

  void Plan(const SceneObject& object);
  bool PlanInstance(const SceneObject& object, const std::string& templatePath);
  bool Match(const SceneObject& instance, const SceneObject& stored, bool isRoot, Instance& out);
  void Hold(const Object& o, Address address);
  Json WriteNode(const SceneObject& object);
  Json WritePlain(const SceneObject& object);
  Json WriteInstance(const Instance& instance);
  Json WriteComponent(const Component& component);
  void WriteOverrides(const Instance& instance, Json& entry);
  void DiffField(const ValueCodec& codec, const std::string& field, const void* mine, const void* theirs,
                 const Component& instance, const Component& stored, ValueWriter& storedValues,
                 const std::function<void(const std::string&, Json)>& add);
  Json Run(const std::vector<const SceneObject*>& roots, bool asTemplate);

  AssetStore* store_;
  std::unordered_map<ObjectId, std::unique_ptr<Instance>, ObjectIdHash> instances_;
  std::unordered_map<ObjectId, Address, ObjectIdHash> addresses_;
  std::vector<ObjectId> holders_;  // in file order, for numbering
  std::unordered_map<ObjectId, int64_t, ObjectIdHash> ids_;
  std::unordered_map<ObjectId, bool, ObjectIdHash> referenced_;
  bool collecting_ = false;
  bool comparing_ = false;
  std::unique_ptr<Encoder> encoder_;
  ValueWriter values_;
};

}  // namespace engine
