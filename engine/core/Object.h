#pragma once
// Base of everything that can be referenced and destroyed: scene objects, components and assets.
// Each object owns one slot in a registry; a reference stores the slot index and its generation, so a
// reference to a destroyed object tests as empty instead of dangling.
#include <cstdint>
#include <string>

namespace engine {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means "no object"

  bool IsNone() const { return generation == 0; }
  friend bool operator==(ObjectId a, ObjectId b) = default;
};

struct ObjectIdHash {
  size_t operator()(ObjectId id) const { return (static_cast<size_t>(id.index) << 32) ^ id.generation; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The live object behind an id, or null once it is destroyed.
  static Object* Resolve(ObjectId id);
  // Live objects in the process (tests check nothing leaks).
  static size_t LiveCount();

 private:
  ObjectId id_;
  std::string name_;
};

}  // namespace engine
