#pragma once
// Seeded white noise: the same seed gives the same sequence on every machine (integer arithmetic only,
// no library generator whose sequence could differ between standard libraries).
#include <cstdint>

namespace soundgen {

class Noise {
 public:
  explicit Noise(uint64_t seed);

  uint64_t NextBits();
  // Uniform in [0, 1).
  double Unit();
  // Uniform in [-1, 1).
  float White();
  // Uniform in [lo, hi).
  float Range(float lo, float hi);

 private:
  uint64_t state_;
};

}  // namespace soundgen
