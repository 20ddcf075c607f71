#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// For every lattice cell (x0, y0) folded into 0..255, the gradients at its four corners packed in
// 16 bits: per corner its x and y column plus one (0, 1 or 2), two bits each. One load per point
// then replaces the four chains of hash look-ups, and the decoding is plain integer arithmetic the
// compiler vectorises.
struct CellGradients {
  uint16_t packed[256 * 256];
  CellGradients() {
    static const int kGradient[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0},
                                         {1, 0}, {-1, 0}, {0, 1},  {0, -1},  {0, 1}, {0, -1}};
    auto corner = [](int x, int y) {
      const int* g = kGradient[stb__perlin_randtab_grad_idx[stb__perlin_randtab[stb__perlin_randtab[x] + y]]];
      return static_cast<unsigned>((g[0] + 1) | ((g[1] + 1) << 2));
    };
    for (int x0 = 0; x0 < 256; ++x0) {
      for (int y0 = 0; y0 < 256; ++y0) {
        const int x1 = (x0 + 1) & 255, y1 = (y0 + 1) & 255;
        packed[x0 * 256 + y0] = static_cast<uint16_t>(corner(x0, y0) | (corner(x0, y1) << 4) |
                                                      (corner(x1, y0) << 8) | (corner(x1, y1) << 12));
      }
    }
  }
};

const CellGradients& Cells() {
  static const CellGradients cells;
  return cells;
}

// Gradient column `shift` of a packed cell as -1, 0 or 1: the same float the single-point table holds.
inline float Column(int packed, int shift) { return static_cast<float>(((packed >> shift) & 3) - 1); }

constexpr size_t kBlock = 64;

// kBlock points, all finite and inside one period. Arrays that do not overlap and loops of a known
// length: the ones the compiler vectorises at this optimisation level.
void Block(const float* __restrict x, const float* __restrict y, float* __restrict out) {
  const uint16_t* cells = Cells().packed;
  int cell[kBlock], packed[kBlock];
  float fx[kBlock], fy[kBlock];
  for (size_t i = 0; i < kBlock; ++i) {
    const int ix = static_cast<int>(x[i]), iy = static_cast<int>(y[i]);
    const int px = ix - static_cast<int>(x[i] < static_cast<float>(ix));  // stb's floor, without a branch
    const int py = iy - static_cast<int>(y[i] < static_cast<float>(iy));
    fx[i] = x[i] - static_cast<float>(px);
    fy[i] = y[i] - static_cast<float>(py);
    cell[i] = ((px & 255) << 8) | (py & 255);
  }
  for (size_t i = 0; i < kBlock; ++i) packed[i] = cells[cell[i]];
  for (size_t i = 0; i < kBlock; ++i) {
    const float a = fx[i], b = fy[i];
    const int g = packed[i];
    const float n00 = Column(g, 0) * a + Column(g, 2) * b;
    const float n01 = Column(g, 4) * a + Column(g, 6) * (b - 1);
    const float n10 = Column(g, 8) * (a - 1) + Column(g, 10) * b;
    const float n11 = Column(g, 12) * (a - 1) + Column(g, 14) * (b - 1);
    const float u = stb__perlin_ease(a);
    const float v = stb__perlin_ease(b);
    const float n0 = n00 + (n01 - n00) * v;  // stb's lerp
    const float n1 = n10 + (n11 - n10) * v;
    const float w = 0.5f + 0.5f * (n0 + (n1 - n0) * u);
    // Clamped to 0..1 as the single-point version does, in fewer steps: w is never NaN or -0 here
    // (0.5 + x cannot round to -0), so (w + |w|) / 2, exact in floats, is max(w, 0) bit for bit.
    const float above = (w + std::fabs(w)) * 0.5f;
    out[i] = above > 1.0f ? 1.0f : above;
  }
}

// Finite and inside one period, so no folding is needed.
bool Plain(const float* x, const float* y) {
  int plain = 1;
  for (size_t i = 0; i < kBlock; ++i)
    plain &= static_cast<int>(std::fabs(x[i]) < 256.0f) & static_cast<int>(std::fabs(y[i]) < 256.0f);
  return plain != 0;
}

}  // namespace

void PerlinNoise(const float* xs, const float* ys, float* out, size_t count) {
  // In blocks: the cells, fractions and ease weights of a block in loops without branches, one
  // table load per point for its cell's gradients, then the blend. Every step is the single-point
  // version's, so the bits agree. A block with a point that needs folding goes point by point.
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t m = std::min(kBlock, count - start);
    if (m == kBlock && Plain(xs + start, ys + start)) {
      Block(xs + start, ys + start, out + start);
      continue;
    }
    // A short last block padded with zeros (at the origin's cell), or one that needs folding.
    float x[kBlock] = {}, y[kBlock] = {}, r[kBlock];
    std::copy(xs + start, xs + start + m, x);
    std::copy(ys + start, ys + start + m, y);
    if (Plain(x, y)) {
      Block(x, y, r);
      std::copy(r, r + m, out + start);
    } else {
      for (size_t i = 0; i < m; ++i) out[start + i] = PerlinNoise(x[i], y[i]);
    }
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
