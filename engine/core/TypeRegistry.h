#pragma once
// The registry of component and record types and their designer-set fields. Each type registers its
// fields once (name, member); the default of a field is what a new instance holds. Copying from a
// template uses it here; reading, writing and validating content files use the same table, through
// each value type's codec (CodecOf<M>(), customisable per type with FieldTraits<M>::Codec()).
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/LayerIndex.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/StringHash.h"
#include "engine/core/ValueCodec.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

// Old id -> new id, for references inside a copied tree.
struct RefRemap {
  std::unordered_map<ObjectId, ObjectId, ObjectIdHash> ids;
  ObjectId Map(ObjectId id) const {
    auto it = ids.find(id);
    return it == ids.end() ? id : it->second;
  }
};

template <typename T>
class TypeBuilder;

// A type that describes its fields has `static void Describe(engine::TypeBuilder<T>&)`.
template <typename T>
concept Describable = requires(TypeBuilder<T>& b) {
  T::Describe(b);
};

// How a field's value type copies and remaps. A specialisation may also give
// `static const ValueCodec& Codec()` to say how the type reads and writes in content files (see
// LayerIndexTraits below); without it the codec follows from the type (CodecOf).
template <typename M, typename Enable = void>
struct FieldTraits {
  static void Remap(M&, const RefRemap&) {}
};

// The codec of a value type: FieldTraits<M>::Codec() when given, else worked out from M.
template <typename M>
const ValueCodec& CodecOf();

class FieldInfo {
 public:
  explicit FieldInfo(std::string name) : name_(std::move(name)) {}
  virtual ~FieldInfo() = default;
  const std::string& Name() const { return name_; }
  virtual const std::type_info& ValueType() const = 0;
  // Copies the field from `src` to `dst` (both the registering type) and remaps references.
  virtual void Copy(void* dst, const void* src, const RefRemap& remap) const = 0;
  virtual void Remap(void* object, const RefRemap& remap) const = 0;
  // How the value reads and writes in content files, and where it sits inside an instance of the
  // registering type.
  virtual const ValueCodec& Codec() const;
  virtual void* Address(void* /*object*/) const { return nullptr; }
  const void* Address(const void* object) const { return Address(const_cast<void*>(object)); }

 private:
  std::string name_;
};

enum class TypeKind { Component, Asset, Record };

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  TypeKind kind = TypeKind::Record;
  const TypeInfo* base = nullptr;
  std::vector<std::unique_ptr<FieldInfo>> fields;  // this level's own fields
  std::unique_ptr<Object> (*create)() = nullptr;   // null for records and abstract types
  void* (*self)(Object*) = nullptr;                // a component or asset as this level's type
  uint32_t hooks = 0;

  const FieldInfo* FindOwnField(std::string_view field) const;
  // Searches this level, then the bases.
  const FieldInfo* FindField(std::string_view field) const;
  bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Global();

  // Registers component type T derived from Base (registered before it, or Component itself).
  template <typename T, typename Base = Component>
  const TypeInfo& AddComponent(std::string name);
  // Registers an asset type (a data file such as a settings asset) derived from Base.
  template <typename T, typename Base = Asset>
  const TypeInfo& AddAsset(std::string name);
  // Registers a plain record (a configuration nested in a component).
  template <typename R>
  const TypeInfo& AddRecord(std::string name);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& type) const;
  template <typename T>
  const TypeInfo* Find() const {
    return Find(typeid(T));
  }
  template <typename T>
  const TypeInfo& FindOrAddRecord();
  const std::vector<const TypeInfo*>& All() const { return ordered_; }

  // Copies every registered field of `src` into `dst` (both of `type`), walking the base types.
  static void CopyFields(const TypeInfo& type, const Object& src, Object& dst, const RefRemap& remap);
  static void CopyRecord(const TypeInfo& type, void* dst, const void* src, const RefRemap& remap);
  static void RemapRecord(const TypeInfo& type, void* object, const RefRemap& remap);

 private:
  TypeInfo& Insert(std::string name, std::type_index type);
  template <typename T, typename Base>
  void Fill(TypeInfo& info);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>, StringHash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::vector<const TypeInfo*> ordered_;
};

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <typename M>
  TypeBuilder& Field(std::string name, M T::*member);

  TypeInfo& Info() { return info_; }

 private:
  TypeInfo& info_;
};

// --- implementation ---------------------------------------------------------------------------------

template <typename T, typename M>
class MemberField final : public FieldInfo {
 public:
  MemberField(std::string name, M T::*member) : FieldInfo(std::move(name)), member_(member) {}
  const std::type_info& ValueType() const override { return typeid(M); }
  void Copy(void* dst, const void* src, const RefRemap& remap) const override {
    M& to = static_cast<T*>(dst)->*member_;
    to = static_cast<const T*>(src)->*member_;
    FieldTraits<M>::Remap(to, remap);
  }
  void Remap(void* object, const RefRemap& remap) const override {
    FieldTraits<M>::Remap(static_cast<T*>(object)->*member_, remap);
  }
  const ValueCodec& Codec() const override { return CodecOf<M>(); }
  void* Address(void* object) const override { return &(static_cast<T*>(object)->*member_); }
  M T::*Member() const { return member_; }

 private:
  M T::*member_;
};

namespace detail {
template <typename X>
struct VectorOf : std::false_type {};
template <typename X, typename A>
struct VectorOf<std::vector<X, A>> : std::true_type {
  using Element = X;
};
template <typename X>
struct ArrayOf : std::false_type {};
template <typename X, size_t N>
struct ArrayOf<std::array<X, N>> : std::true_type {
  using Element = X;
  static constexpr size_t kCount = N;
};
template <typename X>
struct RefOf : std::false_type {};
template <typename X>
struct RefOf<Ref<X>> : std::true_type {
  using Target = X;
};

template <typename M>
concept Record = Describable<M> && !std::is_base_of_v<Object, M>;

// Nested records (also inside lists) register themselves on first use.
template <typename M>
void RegisterNestedRecords();
}  // namespace detail

template <typename T>
template <typename M>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M T::*member) {
  info_.fields.push_back(std::make_unique<MemberField<T, M>>(std::move(name), member));
  detail::RegisterNestedRecords<M>();
  return *this;
}

template <typename T>
struct FieldTraits<Ref<T>> {
  static void Remap(Ref<T>& ref, const RefRemap& remap) { ref.SetId(remap.Map(ref.Id())); }
};

template <typename X>
struct FieldTraits<std::vector<X>> {
  static void Remap(std::vector<X>& list, const RefRemap& remap) {
    for (auto& x : list) FieldTraits<X>::Remap(x, remap);
  }
};

template <typename X, size_t N>
struct FieldTraits<std::array<X, N>> {
  static void Remap(std::array<X, N>& list, const RefRemap& remap) {
    for (auto& x : list) FieldTraits<X>::Remap(x, remap);
  }
};

template <typename R>
struct FieldTraits<R, std::enable_if_t<Describable<R> && !std::is_base_of_v<Component, R>>> {
  static void Remap(R& record, const RefRemap& remap) {
    TypeRegistry::RemapRecord(TypeRegistry::Global().FindOrAddRecord<R>(), &record, remap);
  }
};

template <typename T, typename Base>
void TypeRegistry::Fill(TypeInfo& info) {
  if constexpr (!std::is_same_v<Base, Component> && !std::is_same_v<Base, Asset>)
    info.base = Find(typeid(Base));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
  info.self = [](Object* o) -> void* { return static_cast<T*>(o); };
  if constexpr (Describable<T>) {
    TypeBuilder<T> builder(info);
    T::Describe(builder);
  }
}

template <typename T, typename Base>
const TypeInfo& TypeRegistry::AddComponent(std::string name) {
  static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<Base, T>);
  if (const TypeInfo* existing = Find(typeid(T))) return *existing;
  TypeInfo& info = Insert(std::move(name), typeid(T));
  info.kind = TypeKind::Component;
  info.hooks = HookMaskOf<T>();
  Fill<T, Base>(info);
  return info;
}

template <typename T, typename Base>
const TypeInfo& TypeRegistry::AddAsset(std::string name) {
  static_assert(std::is_base_of_v<Asset, T> && std::is_base_of_v<Base, T>);
  if (const TypeInfo* existing = Find(typeid(T))) return *existing;
  TypeInfo& info = Insert(std::move(name), typeid(T));
  info.kind = TypeKind::Asset;
  Fill<T, Base>(info);
  return info;
}

template <typename R>
const TypeInfo& TypeRegistry::AddRecord(std::string name) {
  if (const TypeInfo* existing = Find(typeid(R))) return *existing;
  TypeInfo& info = Insert(std::move(name), typeid(R));
  TypeBuilder<R> builder(info);
  R::Describe(builder);
  return info;
}

template <typename T>
const TypeInfo& TypeRegistry::FindOrAddRecord() {
  if (const TypeInfo* existing = Find(typeid(T))) return *existing;
  return AddRecord<T>(T::kTypeName);
}

// --- codecs -------------------------------------------------------------------------------------------

namespace detail {

template <typename M>
void RegisterNestedRecords() {
  if constexpr (Record<M>) {
    TypeRegistry::Global().FindOrAddRecord<M>();
  } else if constexpr (VectorOf<M>::value) {
    RegisterNestedRecords<typename VectorOf<M>::Element>();
  } else if constexpr (ArrayOf<M>::value) {
    RegisterNestedRecords<typename ArrayOf<M>::Element>();
  }
}

template <typename I>
constexpr int64_t IntegerMax() {
  if constexpr (std::numeric_limits<I>::max() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::numeric_limits<int64_t>::max();
  } else {
    return static_cast<int64_t>(std::numeric_limits<I>::max());
  }
}

template <typename E>
const EnumValueName* EnumNameTable() {
  static const auto table = [] {
    std::array<EnumValueName, std::size(EnumNames<E>::kNames)> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      t[i] = {static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(EnumNames<E>::kNames[i].value)),
              EnumNames<E>::kNames[i].name};
    }
    return t;
  }();
  return table.data();
}

// How a type converts to a number: an enumeration, an integer, or a wrapper with an int `value`.
template <typename T>
int64_t ToNumber(const T& v) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<int64_t>(v);
  } else {
    return static_cast<int64_t>(v.value);
  }
}
template <typename T>
void FromNumber(T& v, int64_t n) {
  if constexpr (std::is_enum_v<T>) {
    v = static_cast<T>(static_cast<std::underlying_type_t<T>>(n));
  } else if constexpr (std::is_integral_v<T>) {
    v = static_cast<T>(n);
  } else {
    v.value = static_cast<decltype(v.value)>(n);
  }
}

template <typename T>
ValueCodec NumberCodec(ValueKind kind, int64_t min, int64_t max, const char* description) {
  ValueCodec c;
  c.kind = kind;
  c.description = description;
  c.getInt = [](const void* v) { return ToNumber(*static_cast<const T*>(v)); };
  c.setInt = [](void* v, int64_t n) { FromNumber(*static_cast<T*>(v), n); };
  c.minInt = min;
  c.maxInt = max;
  return c;
}

template <typename M>
ValueCodec MakeCodec() {
  ValueCodec c;
  auto plain = [&c](ValueKind kind, const char* description) {
    c.kind = kind;
    c.description = description;
  };
  if constexpr (std::is_same_v<M, bool>) {
    plain(ValueKind::Bool, "true or false");
  } else if constexpr (std::is_enum_v<M>) {
    using U = std::underlying_type_t<M>;
    c = NumberCodec<M>(ValueKind::Enum, static_cast<int64_t>(std::numeric_limits<U>::min()), IntegerMax<U>(),
                       "a name or a number");
    if constexpr (NamedEnum<M>) {
      c.names = EnumNameTable<M>();
      c.nameCount = std::size(EnumNames<M>::kNames);
    }
  } else if constexpr (std::is_integral_v<M>) {
    c = NumberCodec<M>(ValueKind::Integer, static_cast<int64_t>(std::numeric_limits<M>::min()),
                       IntegerMax<M>(), "an integer");
  } else if constexpr (std::is_same_v<M, float>) {
    plain(ValueKind::Float, "a number");
  } else if constexpr (std::is_same_v<M, double>) {
    plain(ValueKind::Double, "a number");
  } else if constexpr (std::is_same_v<M, std::string>) {
    plain(ValueKind::String, "a string");
  } else if constexpr (std::is_same_v<M, Vector2>) {
    plain(ValueKind::Vector2, "a 2-vector");
  } else if constexpr (std::is_same_v<M, Vector3>) {
    plain(ValueKind::Vector3, "a 3-vector");
  } else if constexpr (std::is_same_v<M, Vector4>) {
    plain(ValueKind::Vector4, "a 4-vector");
  } else if constexpr (std::is_same_v<M, Quaternion>) {
    plain(ValueKind::Quaternion, "a rotation (Euler degrees [x, y, z] or {x, y, z, w})");
  } else if constexpr (std::is_same_v<M, Color>) {
    plain(ValueKind::Color, "a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\")");
  } else if constexpr (std::is_same_v<M, LayerMask>) {
    c = NumberCodec<M>(ValueKind::LayerMask, 0, 0xFFFFFFFFll,
                       "a layer mask (a number or a list of layer names)");
  } else if constexpr (std::is_same_v<M, LayerIndex>) {
    c = NumberCodec<M>(ValueKind::LayerIndex, 0, 31, "a layer (0..31 or a layer name)");
  } else if constexpr (std::is_same_v<M, AnimationCurve>) {
    plain(ValueKind::Curve, "a curve (a list of keys or the path of a curve asset)");
  } else if constexpr (VectorOf<M>::value && !std::is_same_v<M, std::vector<bool>>) {
    using X = typename VectorOf<M>::Element;
    plain(ValueKind::List, "a list");
    c.element = &CodecOf<X>;
    c.count = [](const void* v) { return static_cast<const M*>(v)->size(); };
    c.resize = [](void* v, size_t n) { static_cast<M*>(v)->resize(n); };
    c.at = [](void* v, size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
  } else if constexpr (ArrayOf<M>::value) {
    using X = typename ArrayOf<M>::Element;
    plain(ValueKind::Array, "a list");
    c.element = &CodecOf<X>;
    c.count = [](const void*) { return ArrayOf<M>::kCount; };
    c.at = [](void* v, size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
    c.fixedCount = ArrayOf<M>::kCount;
  } else if constexpr (RefOf<M>::value) {
    // The target type must be complete where the field registers.
    using T = typename RefOf<M>::Target;
    plain(ValueKind::Ref, "a reference");
    c.getRef = [](const void* v) { return static_cast<const M*>(v)->Id(); };
    c.setRef = [](void* v, ObjectId id) { static_cast<M*>(v)->SetId(id); };
    c.accepts = [](Object* o) { return dynamic_cast<T*>(o) != nullptr; };
    c.target = &typeid(T);
    if constexpr (std::is_base_of_v<Asset, T>) {
      c.refTarget = RefTarget::Asset;
      c.description = "an asset path";
    } else if constexpr (std::is_base_of_v<Object, T>) {
      c.refTarget = RefTarget::Scene;
      c.description = "a reference {\"ref\": id}";
    } else {
      c.refTarget = RefTarget::Either;
      c.description = "a reference {\"ref\": id} or an asset path";
    }
  } else if constexpr (Record<M>) {
    plain(ValueKind::Record, "an object of fields");
    c.record = []() -> const TypeInfo& { return TypeRegistry::Global().FindOrAddRecord<M>(); };
  }
  return c;
}

}  // namespace detail

template <typename M>
const ValueCodec& CodecOf() {
  if constexpr (requires {
                  { FieldTraits<M>::Codec() } -> std::same_as<const ValueCodec&>;
                }) {
    return FieldTraits<M>::Codec();
  } else {
    static const ValueCodec codec = detail::MakeCodec<M>();
    return codec;
  }
}

// For a game type that stands for one layer (an int wrapper with a `value` member, an enumeration or
// an integer): reads and writes like LayerIndex, a number or a layer name.
//   template <> struct engine::FieldTraits<Zavrin::Layer> : engine::LayerIndexTraits<Zavrin::Layer> {};
template <typename T>
struct LayerIndexTraits {
  static void Remap(T&, const RefRemap&) {}
  static const ValueCodec& Codec() {
    static const ValueCodec codec =
        detail::NumberCodec<T>(ValueKind::LayerIndex, 0, 31, "a layer (0..31 or a layer name)");
    return codec;
  }
};

// Same for a game type that stands for a set of layers: a number (bits) or a list of layer names.
template <typename T>
struct LayerMaskTraits {
  static void Remap(T&, const RefRemap&) {}
  static const ValueCodec& Codec() {
    static const ValueCodec codec = detail::NumberCodec<T>(
        ValueKind::LayerMask, 0, 0xFFFFFFFFll, "a layer mask (a number or a list of layer names)");
    return codec;
  }
};

}  // namespace engine
