#pragma once
#include <algorithm>
#include <cstddef>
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
    int i;
    float f;
    Split(t, i, f);
    return Blend(samples_[static_cast<size_t>(i)], samples_[static_cast<size_t>(i) + 1], f);
  }

  // out[k] = (*this)(t[k]) for a block of kBatch values, the same bits: the interval and blend in
  // loops the compiler vectorises, the two sample reads in between.
  static constexpr size_t kBatch = 64;
  void Batch(const float* t, float* out) const {
    int i[kBatch];
    float f[kBatch], a[kBatch], b[kBatch];
    for (size_t k = 0; k < kBatch; ++k) Split(t[k], i[k], f[k]);
    for (size_t k = 0; k < kBatch; ++k) {
      a[k] = samples_[static_cast<size_t>(i[k])];
      b[k] = samples_[static_cast<size_t>(i[k]) + 1];
    }
    for (size_t k = 0; k < kBatch; ++k) out[k] = Blend(a[k], b[k], f[k]);
  }

  bool Empty() const { return samples_.empty(); }

 private:
  static void Split(float t, int& i, float& f) {
    const float x = t * static_cast<float>(kIntervals);
    i = std::min(static_cast<int>(x), kIntervals - 1);
    f = std::min(x - static_cast<float>(i), 1.0f);
  }
  static float Blend(float a, float b, float f) { return a + f * (b - a); }

  std::vector<float> samples_;
  std::vector<engine::Keyframe> keys_;  // the keys the samples came from
};

}  // namespace Zavrin
