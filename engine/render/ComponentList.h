#pragma once
// A list of live components of one kind that the renderer walks each frame. Components join in
// OnEnable and leave in OnDisable, so the renderer never searches the scene. Removal swaps the last
// entry into the hole (order is not kept) unless the list keeps order (cameras: the first one wins).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

template <typename T>
class ComponentList {
 public:
  explicit ComponentList(bool keepOrder = false) : keepOrder_(keepOrder) {}

  void Add(T* item, int32_t& slot) {
    if (slot >= 0) return;
    slot = static_cast<int32_t>(items_.size());
    items_.push_back(item);
    slots_.push_back(&slot);
  }
  void Remove(int32_t& slot) {
    if (slot < 0) return;
    const std::size_t i = static_cast<std::size_t>(slot);
    if (keepOrder_) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
      for (std::size_t k = i; k < slots_.size(); ++k) *slots_[k] = static_cast<int32_t>(k);
    } else {
      items_[i] = items_.back();
      slots_[i] = slots_.back();
      *slots_[i] = static_cast<int32_t>(i);
      items_.pop_back();
      slots_.pop_back();
    }
    slot = -1;
  }

  std::size_t Size() const { return items_.size(); }
  T* operator[](std::size_t i) const { return items_[i]; }
  typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
  std::vector<int32_t*> slots_;
  bool keepOrder_;
};

}  // namespace engine
