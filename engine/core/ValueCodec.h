#pragma once
// How a field's value type appears in content files, independent of the file format: the kind of
// value plus the few accessors the reader and the writer need. One is built per value type
// (CodecOf<M>() in TypeRegistry.h); the JSON work lives in engine/assets, so headers that only
// register fields stay light.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

struct TypeInfo;
class ValueReader;
class ValueWriter;

enum class ValueKind : uint8_t {
  Unsupported,  // copies with templates but never appears in files
  Bool,
  Integer,
  Float,
  Double,
  String,
  Enum,  // by name; numbers accepted
  Vector2,
  Vector3,
  Vector4,
  Quaternion,  // Euler degrees [x, y, z], or {"x", "y", "z", "w"}
  Color,
  LayerMask,   // a number (bits) or a list of layer names
  LayerIndex,  // a number or a layer name
  Curve,       // AnimationCurve: a list of keys, or the path of a curve asset
  List,        // std::vector<X>
  Array,       // std::array<X, N>
  Record,      // a nested type with Describe
  Ref,         // Ref<T>: an object of the same file by local id, or an asset by path
  Custom,      // a type that reads and writes itself
};

// What a Ref may point at: something in the same file, an asset, or (for interfaces) either.
enum class RefTarget : uint8_t { Scene, Asset, Either };

struct EnumValueName {
  int64_t value;
  const char* name;
};

struct ValueCodec {
  ValueKind kind = ValueKind::Unsupported;
  const char* description = "a value of an unsupported type";  // "expected <description>"

  // Integer, Enum, LayerMask and LayerIndex go through a number; files may give [minInt, maxInt].
  int64_t (*getInt)(const void* value) = nullptr;
  void (*setInt)(void* value, int64_t number) = nullptr;
  int64_t minInt = 0;
  int64_t maxInt = 0;
  const EnumValueName* names = nullptr;
  size_t nameCount = 0;

  // List and Array.
  const ValueCodec& (*element)() = nullptr;
  size_t (*count)(const void* value) = nullptr;
  void (*resize)(void* value, size_t count) = nullptr;  // null for an Array: its size is fixed
  void* (*at)(void* value, size_t index) = nullptr;
  size_t fixedCount = 0;

  // Record.
  const TypeInfo& (*record)() = nullptr;

  // Ref.
  ObjectId (*getRef)(const void* value) = nullptr;
  void (*setRef)(void* value, ObjectId id) = nullptr;
  bool (*accepts)(Object* target) = nullptr;
  const std::type_info* target = nullptr;
  RefTarget refTarget = RefTarget::Either;

  // Custom: read returns false after telling the reader what is wrong (ValueReader::Fail).
  bool (*read)(void* value, const nlohmann::ordered_json& json, ValueReader& reader) = nullptr;
  void (*write)(const void* value, nlohmann::ordered_json& json, ValueWriter& writer) = nullptr;
};

}  // namespace engine
