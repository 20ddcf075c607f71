#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace engine {

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  // stb floors through an int cast, which overflows for large coordinates. Its lattice repeats every
  // 256 anyway, and fmod is exact, so folding changes no value.
  // Inside one period fmod is the identity: skip it there, it is most of the cost.
  if (!(std::fabs(x) < 256.0f)) x = std::fmod(x, 256.0f);
  if (!(std::fabs(y) < 256.0f)) y = std::fmod(y, 256.0f);
  const float noise = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
  return std::clamp(0.5f + 0.5f * noise, 0.0f, 1.0f);
}

}  // namespace engine
