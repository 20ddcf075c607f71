#pragma once
// The game's one source of randomness: seed it and a run repeats exactly, on every platform.
#include <cstdint>

namespace engine {

// xoshiro128** seeded through splitmix64. All mapping to ranges is done here with plain integer and
// float arithmetic (the standard distributions differ between standard libraries).
class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 1;

  explicit Random(uint64_t seed = kDefaultSeed) { Seed(seed); }

  // Restarts the sequence; the same seed always gives the same sequence.
  void Seed(uint64_t seed);

  uint32_t NextUInt32();
  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform between min and max, both included (the bounds may come in either order).
  float Range(float min, float max);
  // Uniform integer in [min, maxExclusive); min when maxExclusive <= min.
  int Range(int min, int maxExclusive);

  // The instance shared by the whole game (default seed until reseeded). Not thread-safe: draw from
  // it on the game thread only.
  static Random& Shared();
  static float SharedValue() { return Shared().Value(); }
  static float SharedRange(float min, float max) { return Shared().Range(min, max); }
  static int SharedRange(int min, int maxExclusive) { return Shared().Range(min, maxExclusive); }

 private:
  uint32_t state_[4] = {};
};

}  // namespace engine
