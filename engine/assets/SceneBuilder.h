#pragma once
// Builds the objects of a scene file ({"objects": [...]}) or a template file ({"root": {...}}) into
// a scene, in steps so a load can spread over frames: objects and components first (template
// instances copied from the template store), then every component's fields (references resolve by
// local id once all exist), then the instances' overrides. Problems are logged with the file, the
// object path and the field, and that item is left out; the rest is built.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/assets/LocalIds.h"
#include "engine/assets/ValueReader.h"

namespace engine {

class AssetStore;
class FileAssetStore;
class Scene;
class SceneObject;
class Component;

class SceneBuilder {
 public:
  SceneBuilder(Scene& scene, std::string file, Json document, AssetStore* store);
  SceneBuilder(const SceneBuilder&) = delete;  // holds pointers into its own document
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Parses `text` and builds all of it into `scene` inside one construction batch. False (logged,
  // nothing built) when it is not JSON or not a scene or template file; item problems are logged and
  // the rest is built.
  static bool LoadText(Scene& scene, std::string file, std::string_view text, AssetStore* store);
  // The same for a file of the store's folder.
  static bool LoadFile(Scene& scene, FileAssetStore& store, std::string_view path);

  // Roots are built switched off, their own active flags kept for ActivateRoots(): for loads over
  // several frames, so nothing of the new scene runs early. Set before the first Step.
  void HoldRootsInactive(bool hold) { hold_ = hold; }
  // Builds up to `budget` units (an object, a component's fields, an instance's overrides) inside a
  // construction batch; true once everything is built. A build spread over several steps needs held
  // roots, or an outer batch around all the steps.
  bool Step(size_t budget);
  void BuildAll() { Step(static_cast<size_t>(-1)); }
  bool Done() const;
  float Progress() const;

  // Whether the document is a scene or template file at all (else nothing is built).
  bool Valid() const { return valid_; }
  bool IsTemplateFile() const { return isTemplate_; }
  // The roots built so far, in file order (destroyed ones left out).
  std::vector<SceneObject*> Roots() const;
  // Gives held roots the active flags the file asks for.
  void ActivateRoots();
  int Errors() const { return reader_.Errors(); }

 private:
  struct Pending {
    const Json* entry;
    ObjectId parent;
    bool isRoot;
  };
  struct FieldJob {
    ObjectId component;
    const Json* fields;
  };
  struct OverrideJob {
    ObjectId root;
    const Json* overrides;
    std::string templatePath;
  };

  void CountWork(const Json& entry);
  void BuildEntry(const Pending& p);
  SceneObject* BuildPlain(const Json& e, SceneObject* parent, bool isRoot);
  SceneObject* BuildInstance(const Json& e, SceneObject* parent, bool isRoot);
  void BuildComponents(SceneObject& o, const Json& list);
  void ReadProperties(SceneObject& o, const Json& e);
  bool ReadProperty(SceneObject& o, std::string_view key, const Json& value);
  void SetActiveFlag(SceneObject& o, bool active);
  void RegisterId(const Json& e, const Object& target, std::string_view what);
  void ReadFields(const FieldJob& job);
  void ApplyOverrides(const OverrideJob& job, bool renames);
  void ApplyOverride(SceneObject& root, const Json& item, const std::string& templatePath);
  void PushChildren(const Json& e, SceneObject& parent);
  std::string PathOf(SceneObject* parent, const Json& e) const;

  Scene& scene_;
  Json document_;
  AssetStore* store_;
  LocalIds ids_;
  ValueReader reader_;
  bool hold_ = false;
  bool valid_ = false;
  bool isTemplate_ = false;

  std::vector<Pending> stack_;  // entries to build, the next on top
  std::vector<FieldJob> fields_;
  size_t fieldsDone_ = 0;
  std::vector<OverrideJob> overrides_;
  size_t overridesDone_ = 0;
  std::vector<std::pair<ObjectId, bool>> roots_;  // with the active flag the file gives
  size_t total_ = 0;
  size_t done_ = 0;
};

}  // namespace engine
