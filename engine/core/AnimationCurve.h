#pragma once
// A 1-D curve through keyframes, used for tuning tables (torque, grip, ...) sampled every physics step.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/core/Keyframe.h"

namespace engine {

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys may come in any order; keys with a non-finite time or a time already taken are dropped
  // (logged as errors).
  AnimationCurve(std::initializer_list<Keyframe> keys);

  // Straight line between two points (tangents equal to the slope).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat value between two times.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // Smooth start and stop: zero tangents at both ends.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // Inserts a key with flat tangents. Returns its index, or -1 (curve unchanged) when a key already
  // sits at exactly that time or the time is not finite.
  int AddKey(float time, float value);
  int AddKey(const Keyframe& key);
  // Replaces the key at index with key and keeps the keys sorted. Returns the key's new index, or -1
  // (curve unchanged) for a bad index, a non-finite time or a time taken by another key.
  int MoveKey(int index, const Keyframe& key);
  // Returns false (curve unchanged) for a bad index.
  bool RemoveKey(int index);

  const std::vector<Keyframe>& Keys() const { return keys_; }
  int Length() const { return static_cast<int>(keys_.size()); }
  // index must be in [0, Length()).
  const Keyframe& operator[](int index) const { return keys_[static_cast<std::size_t>(index)]; }

  // Value at time: 0 with no keys, clamped to the end values outside the keys, and the first key's
  // value for a NaN time. Never allocates.
  float Evaluate(float time) const;

 private:
  int InsertSorted(const Keyframe& key);  // -1 if the time is taken or not finite
  int FindKey(float time) const;          // index of the key at exactly time, or -1

  std::vector<Keyframe> keys_;  // strictly increasing times
};

}  // namespace engine
