#include "soundgen/Noise.h"

namespace soundgen {

Noise::Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
  if (state_ == 0) state_ = 0x853C49E6748FEA9Bull;  // xorshift never leaves zero
}

uint64_t Noise::NextBits() {
  // xorshift64*: tiny, full period, good enough for audio noise.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}

double Noise::Unit() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }

float Noise::White() { return static_cast<float>(Unit() * 2.0 - 1.0); }

float Noise::Range(float lo, float hi) { return lo + static_cast<float>(Unit()) * (hi - lo); }

}  // namespace soundgen
