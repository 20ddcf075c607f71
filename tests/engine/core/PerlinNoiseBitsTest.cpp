// The two-dimensional noise gives the bits of stb's three-dimensional noise at z = 0 (folded into
// one period and mapped to 0..1 the same way) everywhere: on a fine grid across several periods,
// at lattice points and halves, and at scattered points of every magnitude.
#include <gtest/gtest.h>
#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/PerlinNoise.h"

namespace {

float Reference(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  x = std::fmod(x, 256.0f);
  y = std::fmod(y, 256.0f);
  return std::clamp(0.5f + 0.5f * stb_perlin_noise3(x, y, 0.0f, 0, 0, 0), 0.0f, 1.0f);
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(PerlinNoiseBits, SameBitsAsTheThreeDimensionalNoiseAtZeroHeight) {
  int compared = 0;
  for (int i = -700; i <= 700; ++i) {
    for (int j = -700; j <= 700; j += 7) {
      const float x = static_cast<float>(i) * 0.37f, y = static_cast<float>(j) * 0.113f;
      ASSERT_EQ(Bits(engine::PerlinNoise(x, y)), Bits(Reference(x, y))) << x << ", " << y;
      ++compared;
    }
  }
  for (float x : {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, 255.5f, 256.0f, -256.0f, 1e6f, -3e7f})
    for (float y : {0.0f, 0.25f, -1.5f, 128.0f, 300.75f, -1e5f})
      ASSERT_EQ(Bits(engine::PerlinNoise(x, y)), Bits(Reference(x, y))) << x << ", " << y;
  // Scattered points of every size, from a fixed linear congruential stream.
  uint32_t state = 12345;
  for (int n = 0; n < 200000; ++n) {
    state = state * 1664525u + 1013904223u;
    const float x = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) *
                    std::ldexp(1.0f, static_cast<int>(state & 15));
    state = state * 1664525u + 1013904223u;
    const float y = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) *
                    std::ldexp(1.0f, static_cast<int>(state & 15));
    ASSERT_EQ(Bits(engine::PerlinNoise(x, y)), Bits(Reference(x, y))) << x << ", " << y;
  }
  EXPECT_GT(compared, 100000);
}

}  // namespace
