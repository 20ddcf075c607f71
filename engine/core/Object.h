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

class Object;

struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
  uint64_t serial = 0;  // the holder's place in the order objects were made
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
  // Inline because references resolve many times per physics step.
  static Object* Resolve(ObjectId id) {
    if (id.generation == 0 || id.index >= slotCount_) return nullptr;
    const ObjectSlot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  // Which of two live objects was made first, by a count that never repeats. Slot indices are reused
  // in the order objects went away, so after a scene is unloaded and loaded again they no longer
  // follow the order of making; whatever must come out the same every run orders by this instead.
  static uint64_t Serial(ObjectId id) {
    if (id.generation == 0 || id.index >= slotCount_) return 0;
    const ObjectSlot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.serial : 0;
  }
  // Live objects in the process (tests check nothing leaks).
  static size_t LiveCount();

 private:
  // Mirror of the registry's slot array, refreshed whenever it grows.
  static inline const ObjectSlot* slots_ = nullptr;
  static inline uint32_t slotCount_ = 0;

  ObjectId id_;
  std::string name_;
};

}  // namespace engine
