#include "damage/FalloffTable.h"

#include <cstring>

namespace Zavrin {

void FalloffTable::Follow(const engine::AnimationCurve& curve) {
  const std::vector<engine::Keyframe>& keys = curve.Keys();
  // Bit for bit, so a NaN tangent or a -0 still counts as the same curve.
  if (!samples_.empty() && keys.size() == keys_.size() &&
      (keys.empty() || std::memcmp(keys.data(), keys_.data(), keys.size() * sizeof(engine::Keyframe)) == 0))
    return;
  keys_ = keys;
  samples_.resize(kIntervals + 1);
  for (int i = 0; i <= kIntervals; ++i)
    samples_[static_cast<size_t>(i)] = curve.Evaluate(static_cast<float>(i) / static_cast<float>(kIntervals));
}

}  // namespace Zavrin
