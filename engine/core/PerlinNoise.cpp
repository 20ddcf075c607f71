#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace engine {

namespace {

// stb's three-dimensional noise taken at z = 0 without its z half. There every z term is a zero
// (the z gradients are multiplied by 0 and the z blend weight is 0), so the four corners left give
// the same value; it costs half as much, and it runs once per vertex of every dent.
float Noise2(float x, float y) {
  // The x and y columns of stb's twelve gradients.
  static const float kGradient[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0},
                                         {1, 0}, {-1, 0}, {0, 1},  {0, -1},  {0, 1}, {0, -1}};
  const int px = stb__perlin_fastfloor(x);
  const int py = stb__perlin_fastfloor(y);
  const int x0 = px & 255, x1 = (px + 1) & 255;
  const int y0 = py & 255, y1 = (py + 1) & 255;
  x -= static_cast<float>(px);
  y -= static_cast<float>(py);
  const float u = stb__perlin_ease(x);
  const float v = stb__perlin_ease(y);
  const int r0 = stb__perlin_randtab[x0];
  const int r1 = stb__perlin_randtab[x1];
  auto corner = [](int hash, float gx, float gy) {
    const float* g = kGradient[stb__perlin_randtab_grad_idx[hash]];
    return g[0] * gx + g[1] * gy;
  };
  const float n00 = corner(stb__perlin_randtab[r0 + y0], x, y);
  const float n01 = corner(stb__perlin_randtab[r0 + y1], x, y - 1);
  const float n10 = corner(stb__perlin_randtab[r1 + y0], x - 1, y);
  const float n11 = corner(stb__perlin_randtab[r1 + y1], x - 1, y - 1);
  const float n0 = stb__perlin_lerp(n00, n01, v);
  const float n1 = stb__perlin_lerp(n10, n11, v);
  return stb__perlin_lerp(n0, n1, u);
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  // stb floors through an int cast, which overflows for large coordinates. Its lattice repeats every
  // 256 anyway, and fmod is exact, so folding changes no value; inside one period it is the identity.
  if (!(std::fabs(x) < 256.0f)) x = std::fmod(x, 256.0f);
  if (!(std::fabs(y) < 256.0f)) y = std::fmod(y, 256.0f);
  return std::clamp(0.5f + 0.5f * Noise2(x, y), 0.0f, 1.0f);
}

}  // namespace engine
