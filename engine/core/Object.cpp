#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

// Main thread only, like every other piece of the scene framework.
struct Registry {
  std::vector<ObjectSlot> slots;
  std::vector<uint32_t> free;
  size_t live = 0;
  uint64_t made = 0;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

Object::Object() {
  Registry& r = GetRegistry();
  uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
    slots_ = r.slots.data();
    slotCount_ = static_cast<uint32_t>(r.slots.size());
  }
  r.slots[index].object = this;
  r.slots[index].serial = ++r.made;
  id_ = {index, r.slots[index].generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = GetRegistry();
  ObjectSlot& slot = r.slots[id_.index];
  slot.object = nullptr;
  // Skip generation 0 on wrap-around: it means "no object".
  if (++slot.generation == 0) slot.generation = 1;
  r.free.push_back(id_.index);
  --r.live;
}

size_t Object::LiveCount() { return GetRegistry().live; }

}  // namespace engine
