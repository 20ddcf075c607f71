/*
 * Looks up registered types by name or C++ type and copies or remaps their fields through each
 * FieldInfo. Component and asset types form a chain through base, each level holding just its own
 * fields, so searches and copies walk that chain from the derived type up.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Log.h"

namespace engine {

const ValueCodec& FieldInfo::Codec() const {
  static const ValueCodec unsupported;
  return unsupported;
}

const FieldInfo* TypeInfo::FindOwnField(std::string_view field) const {
  for (const auto& f : fields)
    if (f->Name() == field) return f.get();
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  // The most derived level wins when a base has a field of the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    if (const FieldInfo* f = t->FindOwnField(field)) return f;
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Insert(std::string name, std::type_index type) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo* raw = info.get();
  if (byName_.count(name))
    log::Error("Type name \"{}\" is registered twice; the later one wins by name", name);
  byName_[name] = std::move(info);
  byType_[type] = raw;
  ordered_.push_back(raw);
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

void TypeRegistry::CopyFields(const TypeInfo& type, const Object& src, Object& dst, const RefRemap& remap) {
  for (const TypeInfo* t = &type; t; t = t->base) {
    // Fields expect a pointer to the type that registered them, and a base part may sit at another
    // address, so self converts the object anew at each level.
    const void* from = t->self(const_cast<Object*>(&src));
    void* to = t->self(&dst);
    // With a remap of 7 to 12, a reference to 7 becomes 12, while one to an unlisted id 9 stays 9.
    for (const auto& f : t->fields) f->Copy(to, from, remap);
  }
}

void TypeRegistry::CopyRecord(const TypeInfo& type, void* dst, const void* src, const RefRemap& remap) {
  for (const auto& f : type.fields) f->Copy(dst, src, remap);
}

void TypeRegistry::RemapRecord(const TypeInfo& type, void* object, const RefRemap& remap) {
  // A nested record field comes back here through its FieldTraits, so references at any depth are
  // remapped.
  for (const auto& f : type.fields) f->Remap(object, remap);
}

const TypeInfo* FindTypeInfo(const std::type_info& type) { return TypeRegistry::Global().Find(type); }

}  // namespace engine
