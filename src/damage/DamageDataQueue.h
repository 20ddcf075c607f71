/*
 * A ring buffer in which head_ marks the oldest entry and count_ the fill, so a full ring and an
 * empty one stay distinct.
 */
#pragma once
#include <cstddef>
#include <vector>

#include "damage/DamageData.h"

namespace Zavrin {

// First in, first out, on storage sized once: a steady stream of hits allocates nothing.
class DamageDataQueue {
 public:
  void Reserve(size_t capacity) {
    if (capacity > slots_.size()) Grow(capacity);
  }
  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Enqueue(const DamageData& data) {
    if (count_ == slots_.size()) Grow(slots_.empty() ? 16 : slots_.size() * 2);
    // With 4 slots, head_ 3 and count_ 2, the new entry wraps to slot 1.
    slots_[(head_ + count_) % slots_.size()] = data;
    ++count_;
  }
  // The queue must not be empty, or count_ would wrap around.
  DamageData Dequeue() {
    const DamageData data = slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return data;
  }
  void Clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  void Grow(size_t capacity) {
    std::vector<DamageData> grown(capacity);
    for (size_t i = 0; i < count_; ++i) grown[i] = slots_[(head_ + i) % slots_.size()];
    slots_.swap(grown);
    head_ = 0;
  }

  std::vector<DamageData> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace Zavrin
