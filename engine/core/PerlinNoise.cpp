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

// The x and y columns of the gradient at lattice corner (x, y), both folded into 0..255.
const float* CornerGradient(int x, int y) {
  static const float kGradient[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0},
                                         {1, 0}, {-1, 0}, {0, 1},  {0, -1},  {0, 1}, {0, -1}};
  return kGradient[stb__perlin_randtab_grad_idx[stb__perlin_randtab[stb__perlin_randtab[x] + y]]];
}

}  // namespace

void PerlinNoise(const float* xs, const float* ys, float* out, size_t count) {
  // In blocks: the cells, fractions and ease weights of a block in loops without branches the
  // compiler vectorises, then the gradients (looked up again only when the cell changes), then the
  // blend, vectorised again. Every step is the single-point version's, so the bits agree.
  constexpr size_t kBlock = 64;
  int px[kBlock], py[kBlock];
  float fx[kBlock], fy[kBlock], n00[kBlock], n01[kBlock], n10[kBlock], n11[kBlock];
  int cellX = 0, cellY = 0;
  bool haveCell = false;
  const float *g00 = nullptr, *g01 = nullptr, *g10 = nullptr, *g11 = nullptr;
  float x[kBlock], y[kBlock];
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t m = std::min(kBlock, count - start);
    // Whole blocks only (a short last one padded with zeros): loops of a known length are the ones
    // the compiler vectorises at this optimisation level.
    std::fill(x + m, x + kBlock, 0.0f);
    std::fill(y + m, y + kBlock, 0.0f);
    std::copy(xs + start, xs + start + m, x);
    std::copy(ys + start, ys + start + m, y);
    int plain = 1;  // finite and inside one period: no folding
    for (size_t i = 0; i < kBlock; ++i)
      plain &= static_cast<int>(std::fabs(x[i]) < 256.0f) & static_cast<int>(std::fabs(y[i]) < 256.0f);
    if (!plain) {
      for (size_t i = 0; i < m; ++i) out[start + i] = PerlinNoise(x[i], y[i]);
      continue;
    }
    for (size_t i = 0; i < kBlock; ++i) {
      const int ix = static_cast<int>(x[i]), iy = static_cast<int>(y[i]);
      px[i] = ix - static_cast<int>(x[i] < static_cast<float>(ix));  // stb's floor, without a branch
      py[i] = iy - static_cast<int>(y[i] < static_cast<float>(iy));
      fx[i] = x[i] - static_cast<float>(px[i]);
      fy[i] = y[i] - static_cast<float>(py[i]);
    }
    for (size_t i = 0; i < kBlock; ++i) {  // the padding too: at the origin's cell
      if (!haveCell || px[i] != cellX || py[i] != cellY) {
        const int x0 = px[i] & 255, x1 = (px[i] + 1) & 255;
        const int y0 = py[i] & 255, y1 = (py[i] + 1) & 255;
        g00 = CornerGradient(x0, y0);
        g01 = CornerGradient(x0, y1);
        g10 = CornerGradient(x1, y0);
        g11 = CornerGradient(x1, y1);
        cellX = px[i];
        cellY = py[i];
        haveCell = true;
      }
      const float a = fx[i], b = fy[i];
      n00[i] = g00[0] * a + g00[1] * b;
      n01[i] = g01[0] * a + g01[1] * (b - 1);
      n10[i] = g10[0] * (a - 1) + g10[1] * b;
      n11[i] = g11[0] * (a - 1) + g11[1] * (b - 1);
    }
    float r[kBlock];
    for (size_t i = 0; i < kBlock; ++i) {
      const float a = fx[i], b = fy[i];
      const float u = stb__perlin_ease(a);
      const float v = stb__perlin_ease(b);
      const float n0 = n00[i] + (n01[i] - n00[i]) * v;  // stb's lerp
      const float n1 = n10[i] + (n11[i] - n10[i]) * v;
      const float w = 0.5f + 0.5f * (n0 + (n1 - n0) * u);
      r[i] = std::min(std::max(w, 0.0f), 1.0f);
    }
    std::copy(r, r + m, out + start);
  }
}

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  // stb floors through an int cast, which overflows for large coordinates. Its lattice repeats every
  // 256 anyway, and fmod is exact, so folding changes no value; inside one period it is the identity.
  if (!(std::fabs(x) < 256.0f)) x = std::fmod(x, 256.0f);
  if (!(std::fabs(y) < 256.0f)) y = std::fmod(y, 256.0f);
  return std::clamp(0.5f + 0.5f * Noise2(x, y), 0.0f, 1.0f);
}

}  // namespace engine
