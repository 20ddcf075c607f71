#include "engine/core/Random.h"

#include <algorithm>

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr uint32_t RotateLeft(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
  // splitmix64 spreads any seed (0 included) over the whole state.
  uint64_t mix = seed;
  const uint64_t a = SplitMix64(mix);
  const uint64_t b = SplitMix64(mix);
  state_[0] = static_cast<uint32_t>(a);
  state_[1] = static_cast<uint32_t>(a >> 32);
  state_[2] = static_cast<uint32_t>(b);
  state_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would emit zeros forever.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

uint32_t Random::NextUInt32() {
  const uint32_t result = RotateLeft(state_[1] * 5u, 7) * 9u;
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
  constexpr float kMax = 16777215.0f;
  return static_cast<float>(NextUInt32() >> 8) / kMax;
}

float Random::Range(float min, float max) {
  const float t = Value();
  // Blend form: exact at both ends and no overflow of (max - min) for extreme bounds.
  const float value = (1.0f - t) * min + t * max;
  return std::clamp(value, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  // Lemire's multiply-and-reject: unbiased, and the rejection is rare.
  uint64_t product = static_cast<uint64_t>(NextUInt32()) * span;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < span) {
    const uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = static_cast<uint64_t>(NextUInt32()) * span;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

Random& Random::Simulation() {
  static Random simulation(kDefaultSeed);
  return simulation;
}

Random& Random::Presentation() {
  // A seed of its own, so the two streams do not start out as copies of each other.
  static Random presentation(kPresentationSeed);
  return presentation;
}

}  // namespace engine
