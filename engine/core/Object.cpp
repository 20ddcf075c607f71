#include "engine/core/Object.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {
namespace {

// Main thread only, like every other piece of the scene framework.
struct Registry {
  std::vector<ObjectSlot> slots;
  // Freed slots, lowest first (a min-heap). Ids order contacts and callbacks, so a scene built after
  // another was torn down must get the ids it would get on its own: the free slots handed out in
  // the order they were freed (newest first) gave a second race in one process other ids, and
  // other bits.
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
    std::pop_heap(r.free.begin(), r.free.end(), std::greater<>{});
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
  std::push_heap(r.free.begin(), r.free.end(), std::greater<>{});
  --r.live;
}

size_t Object::LiveCount() { return GetRegistry().live; }

}  // namespace engine
