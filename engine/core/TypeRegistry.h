#pragma once
// The registry of component and record types and their designer-set fields. Each type registers its
// fields once (name, member); the default of a field is what a new instance holds. Copying from a
// template uses it here; reading, writing and validating content files use the same table.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/StringHash.h"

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
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };

// How a field's value type copies and remaps. The content-file layer adds reading and writing.
template <typename M, typename Enable = void>
struct FieldTraits {
  static void Remap(M&, const RefRemap&) {}
};

class FieldInfo {
 public:
  explicit FieldInfo(std::string name) : name_(std::move(name)) {}
  virtual ~FieldInfo() = default;
  const std::string& Name() const { return name_; }
  virtual const std::type_info& ValueType() const = 0;
  // Copies the field from `src` to `dst` (both the registering type) and remaps references.
  virtual void Copy(void* dst, const void* src, const RefRemap& remap) const = 0;
  virtual void Remap(void* object, const RefRemap& remap) const = 0;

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
  M T::*Member() const { return member_; }

 private:
  M T::*member_;
};

template <typename T>
template <typename M>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M T::*member) {
  info_.fields.push_back(std::make_unique<MemberField<T, M>>(std::move(name), member));
  // Nested records register themselves on first use.
  if constexpr (Describable<M> && !std::is_base_of_v<Component, M>) TypeRegistry::Global().FindOrAddRecord<M>();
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

template <typename R>
struct FieldTraits<R, std::enable_if_t<Describable<R> && !std::is_base_of_v<Component, R>>> {
  static void Remap(R& record, const RefRemap& remap) {
    TypeRegistry::RemapRecord(TypeRegistry::Global().FindOrAddRecord<R>(), &record, remap);
  }
};

template <typename T, typename Base>
void TypeRegistry::Fill(TypeInfo& info) {
  if constexpr (!std::is_same_v<Base, Component> && !std::is_same_v<Base, Asset>) info.base = Find(typeid(Base));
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

}  // namespace engine
