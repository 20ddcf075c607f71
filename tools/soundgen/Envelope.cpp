/*
 * Evaluates level curves at a given time, either by interpolating stored breakpoints or from a
 * fixed attack and decay formula. Neither keeps a position, so times can be asked for in any
 * order.
 */
#include "soundgen/Envelope.h"

#include <cmath>

namespace soundgen {

Envelope::Envelope(std::vector<std::pair<float, float>> points) : points_(std::move(points)) {}

float Envelope::At(float seconds) const {
  if (points_.empty()) return 0.0f;
  if (seconds <= points_.front().first) return points_.front().second;
  for (size_t i = 1; i < points_.size(); ++i) {
    const auto& [t1, v1] = points_[i];
    if (seconds < t1) {
      const auto& [t0, v0] = points_[i - 1];
      // Earlier points lie at or before seconds and this one after it, so the divisor is positive
      // even when two breakpoints share a time.
      const float u = (seconds - t0) / (t1 - t0);
      return v0 + (v1 - v0) * u;
    }
  }
  return points_.back().second;
}

float Envelope::AttackDecay(float seconds, float attack, float decay) {
  if (seconds < 0) return 0.0f;
  if (seconds < attack) {
    const float s = std::sin(1.5707963f * seconds / attack);
    // Squared sine: 0.5 at half the attack, and level at both ends. An attack of 0 skips this
    // branch and its division.
    return s * s;
  }
  return std::exp(-(seconds - attack) / decay);
}

}  // namespace soundgen
