#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Keyframe.h"

namespace Zavrin {

// The dent fall-off curve sampled on an even grid over [0, 1] and read back by linear interpolation:
// a dent reads it once per vertex inside its radius, and a curve walk per vertex is most of a dent's
// cost. With 1024 intervals the shipped curve (Hermite, 1 to 0) is followed to within 3e-7, far
// below a visible change of a dent (a few centimetres times that).
class FalloffTable {
 public:
  static constexpr int kIntervals = 1024;

  // Resamples when the curve's keys differ from those it was sampled from. Allocates only the
  // first time (and when a curve gains keys).
  void Follow(const engine::AnimationCurve& curve);

  // t in [0, 1]; rounding just past 1 reads the last interval.
  float operator()(float t) const {
    const float x = t * static_cast<float>(kIntervals);
    const int i = std::min(static_cast<int>(x), kIntervals - 1);
    const float f = std::min(x - static_cast<float>(i), 1.0f);
    const float a = samples_[static_cast<size_t>(i)];
    return a + f * (samples_[static_cast<size_t>(i) + 1] - a);
  }

  bool Empty() const { return samples_.empty(); }

 private:
  std::vector<float> samples_;
  std::vector<engine::Keyframe> keys_;  // the keys the samples came from
};

}  // namespace Zavrin
