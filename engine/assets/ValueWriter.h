#pragma once
// Writes field values as content-file JSON through the type registry: the same formats the reader
// takes, one form each (vectors as lists, rotations as Euler degrees to 0.001, enums and layers by
// name, assets by path, curves by their asset path while unchanged).
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AssetStore;

class ValueWriter {
 public:
  // How a reference to a scene object or component is written ({"ref": id, ...}).
  class RefEncoder {
   public:
    virtual ~RefEncoder() = default;
    virtual Json Encode(Object& target) = 0;
  };

  // Without an encoder, references to objects are written as null (data assets cannot hold them).
  explicit ValueWriter(AssetStore* store, RefEncoder* objects = nullptr) : store_(store), objects_(objects) {}
  void SetEncoder(RefEncoder* objects) { objects_ = objects; }
  // The object whose curve fields may be written as the path they were copied from.
  void SetOwner(ObjectId owner) { owner_ = owner; }
  // Quiet: Note() says nothing (for passes whose output is thrown away).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }

  // Every field of `type` and its bases (base fields first) on `object`; fields whose type cannot be
  // written are left out.
  Json WriteFields(const TypeInfo& type, const Object& object);
  Json Write(const ValueCodec& codec, const void* value);
  // For custom codecs: a member, so curve paths below it are tracked.
  Json WriteMember(std::string_view name, const ValueCodec& codec, const void* value);
  // A value at a field path of the owner ("spring.damping"), for curve sources below it.
  Json WriteAt(std::string_view fieldPath, const ValueCodec& codec, const void* value);
  // Logged as information: something the file cannot say (a reference to an object outside it).
  void Note(std::string_view what);

  static Json EulerToJson(const Quaternion& rotation);
  static Json Vector3ToJson(const Vector3& v);

 private:
  Json WriteCurve(const AnimationCurve& curve);
  Json WriteRef(const ValueCodec& codec, const void* value);
  std::string FieldPath() const;

  AssetStore* store_;
  RefEncoder* objects_;
  ObjectId owner_;
  bool quiet_ = false;
  struct Step {
    std::string_view name;
    size_t index;
    bool isIndex;
  };
  std::vector<Step> path_;  // the field path below the owner, for curve sources
};

}  // namespace engine
