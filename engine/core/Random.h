#pragma once
// The game's sources of randomness: seed one and its sequence repeats exactly, on every platform.
// The simulation and the presentation draw from separate streams, so what is drawn per rendered
// frame (camera shake) never shifts what the simulation draws: a headless run and a windowed run of
// the same input give the same bits.
#include <cstdint>

namespace engine {

// xoshiro128** seeded through splitmix64. All mapping to ranges is done here with plain integer and
// float arithmetic (the standard distributions differ between standard libraries).
class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 1;
  static constexpr uint64_t kPresentationSeed = 2;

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

  // The stream of everything the simulation decides (what runs in the physics step and what it
  // depends on): the only one a replay has to reproduce. Default seed until reseeded.
  static Random& Simulation();
  // The stream of what only shows (drawn per rendered frame or for looks): any number of draws
  // leaves the simulation's sequence as it was. Components that own a seeded generator of their own
  // (particle systems) need neither. Both are for the game thread only.
  static Random& Presentation();

 private:
  uint32_t state_[4] = {};
};

}  // namespace engine
