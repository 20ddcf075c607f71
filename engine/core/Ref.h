#pragma once
// A non-owning reference to an Object (or to an interface a component implements). It never
// dangles: once the target is destroyed it tests as empty and Get() returns null.
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Set(target); }
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Set(other.Get()); }

  T* Get() const {
    Object* o = Object::Resolve(id_);
    if (!o) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(o);
    } else {
      return dynamic_cast<T*>(o);
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  ObjectId Id() const { return id_; }
  // Rebinds to whatever object now holds this id (used when remapping cloned references).
  void SetId(ObjectId id) { id_ = id; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  void Set(T* target) {
    if (!target) {
      id_ = {};
    } else if constexpr (std::is_base_of_v<Object, T>) {
      id_ = static_cast<Object*>(target)->Id();
    } else {
      const Object* o = dynamic_cast<const Object*>(target);
      id_ = o ? o->Id() : ObjectId{};
    }
  }

  ObjectId id_;
};

}  // namespace engine
