// The two-dimensional noise gives the bits of stb's three-dimensional noise at z = 0 (folded into
// one period and mapped to 0..1 the same way) everywhere: on a fine grid across several periods,
// at lattice points and halves, and at scattered points of every magnitude.
#include <gtest/gtest.h>
#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// The batch gives every point the single-point bits: along a dented body's rows (neighbours sharing
// cells), jumping about, across cell edges and periods, with non-finite points mixed in, and for
// lengths that end mid-block.
TEST(PerlinNoiseBits, TheBatchGivesEveryPointItsOwnBits) {
  std::vector<float> xs, ys;
  for (int i = 0; i < 1000; ++i) {  // a row of close points, 0.2 cells apart
    xs.push_back(-30.0f + 0.2f * static_cast<float>(i) * 0.37f);
    ys.push_back(11.5f - 0.013f * static_cast<float>(i));
  }
  uint32_t state = 99;
  for (int i = 0; i < 3000; ++i) {  // scattered, every size
    state = state * 1664525u + 1013904223u;
    xs.push_back((static_cast<float>(state >> 8) / 16777216.0f - 0.5f) *
                 std::ldexp(1.0f, static_cast<int>(state & 15)));
    state = state * 1664525u + 1013904223u;
    ys.push_back((static_cast<float>(state >> 8) / 16777216.0f - 0.5f) *
                 std::ldexp(1.0f, static_cast<int>(state & 7)));
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {0.0f, -0.0f, 1.0f, -1.0f, 255.999f, 256.0f, -256.0f, std::nanf(""), inf, -inf}) {
    xs.push_back(x);
    ys.push_back(0.5f);
    xs.push_back(0.5f);
    ys.push_back(x);
  }
  for (size_t length : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{1000}, xs.size()}) {
    SCOPED_TRACE(length);
    std::vector<float> out(length + 1, -7.0f);
    engine::PerlinNoise(xs.data(), ys.data(), out.data(), length);
    for (size_t i = 0; i < length; ++i)
      ASSERT_EQ(Bits(out[i]), Bits(engine::PerlinNoise(xs[i], ys[i]))) << i << ": " << xs[i] << ", " << ys[i];
    EXPECT_EQ(out[length], -7.0f) << "nothing written past the end";
  }
}

}  // namespace
