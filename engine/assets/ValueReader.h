#pragma once
// Reads field values from content-file JSON through the type registry. Every problem is logged with
// the file, the object path and the field ("scenes/x.json: Car/Body: BoxCollider.size: expected a
// 3-vector"); a value that does not fit leaves the field as it was, and the rest goes on.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/assets/LocalIds.h"
#include "engine/core/LoadResult.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AssetStore;
class SceneObject;

class ValueReader {
 public:
  // `ids`: the file's local ids, or null where references to objects are impossible (data assets).
  ValueReader(std::string file, AssetStore* store, const LocalIds* ids = nullptr);

  // The object messages name (its path from the scene root), or a text in its place.
  void SetObject(const SceneObject* object);
  void SetObjectText(std::string text);
  // The object whose curve fields remember the curve asset they were copied from.
  void SetOwner(ObjectId owner) { owner_ = owner; }

  // Every key of `fields` as a field of `type` (or of a base) on `object`.
  void ReadFields(const TypeInfo& type, Object& object, const Json& fields);
  // One field by its path: "radius", "suspension.spring", "gears[2]".
  bool ReadFieldPath(const TypeInfo& type, Object& object, std::string_view path, const Json& value);
  // A value labelled like a field (object properties: "position").
  bool ReadLabelled(std::string_view label, const ValueCodec& codec, void* value, const Json& json);

  // For custom codecs: read a value at the current label, or a member of it.
  bool Read(const ValueCodec& codec, void* value, const Json& json);
  bool ReadMember(std::string_view name, const ValueCodec& codec, void* value, const Json& json);
  // Logs the problem at the current label; returns false.
  bool Fail(std::string_view problem);
  // Logs a problem at a label of its own (or none).
  void Problem(std::string_view label, std::string_view problem);

  int Errors() const { return errors_; }
  const std::string& File() const { return file_; }
  AssetStore* Store() const { return store_; }
  const LocalIds* Ids() const { return ids_; }

  // Loads an asset without the store's own log line: content messages carry the reason instead.
  static LoadResult<Asset*> LoadAsset(AssetStore* store, std::string_view path, const std::type_info& type);

 private:
  struct Segment {
    std::string_view name;
    size_t index;
    bool isIndex;
  };
  void Push(std::string_view name) { labels_.push_back({name, 0, false}); }
  void PushIndex(size_t index) { labels_.push_back({{}, index, true}); }
  void Pop() { labels_.pop_back(); }
  std::string LabelText(size_t from = 0) const;
  std::string Where() const;

  bool ReadNumber(const Json& json, double& out);
  bool ReadInteger(const ValueCodec& codec, void* value, const Json& json);
  bool ReadEnum(const ValueCodec& codec, void* value, const Json& json);
  bool ReadFloats(const Json& json, float* out, size_t count, const char* const* keys, size_t required);
  bool ReadQuaternion(void* value, const Json& json);
  bool ReadColor(void* value, const Json& json);
  bool ReadLayerMask(const ValueCodec& codec, void* value, const Json& json);
  bool ReadLayerIndex(const ValueCodec& codec, void* value, const Json& json);
  bool ReadCurve(void* value, const Json& json);
  bool ReadList(const ValueCodec& codec, void* value, const Json& json);
  bool ReadRecord(const TypeInfo& type, void* record, const Json& json);
  bool ReadRef(const ValueCodec& codec, void* value, const Json& json);
  Object* ResolveLocal(const Json& ref);
  std::string TargetName(const ValueCodec& codec) const;

  std::string file_;
  AssetStore* store_;
  const LocalIds* ids_;
  const SceneObject* object_ = nullptr;
  std::string objectText_;
  ObjectId owner_;
  std::vector<Segment> labels_;
  int errors_ = 0;
};

}  // namespace engine
