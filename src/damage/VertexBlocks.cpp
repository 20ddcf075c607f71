#include "damage/VertexBlocks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/PerlinNoise.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

using engine::Vector3;

void VertexBlocks::Assign(const std::vector<Vector3>& verts) {
  count_ = verts.size();
  blocks_ = (count_ + kBlock - 1) / kBlock;
  const size_t padded = blocks_ * kBlock;
  x_.resize(padded);
  y_.resize(padded);
  z_.resize(padded);
  lo_.resize(blocks_);
  hi_.resize(blocks_);
  nan_.assign(blocks_, 0);
  for (size_t i = 0; i < padded; ++i) {
    const Vector3& v = verts[std::min(i, count_ - 1)];
    x_[i] = v.x;
    y_[i] = v.y;
    z_[i] = v.z;
    if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) nan_[i / kBlock] = 1;
  }
  for (size_t b = 0; b < blocks_; ++b) Refit(b);
}

bool VertexBlocks::Reaches(size_t block, Vector3 p, float r2) const {
  const Vector3& lo = lo_[block];
  const Vector3& hi = hi_[block];
  const float ex = std::max(std::max(lo.x - p.x, p.x - hi.x), 0.0f);
  const float ey = std::max(std::max(lo.y - p.y, p.y - hi.y), 0.0f);
  const float ez = std::max(std::max(lo.z - p.z, p.z - hi.z), 0.0f);
  return ex * ex + ey * ey + ez * ez < r2;
}

namespace {

// a where mask is all ones, b where it is zero: bit operations, so the loops that pick stay free of
// branches (and of conditional stores) and vectorise.
inline float Pick(int32_t mask, float a, float b) {
  return std::bit_cast<float>((std::bit_cast<int32_t>(a) & mask) | (std::bit_cast<int32_t>(b) & ~mask));
}

// l[i] takes the smaller of l[i] and l[i + n], h[i] the larger, for i < n, then n / 2 and so on.
// A length known when compiling: the compiler vectorises each step without an overlap check.
template <size_t n>
void Halve(float* l, float* h) {
  for (size_t i = 0; i < n; ++i) {
    l[i] = l[i + n] < l[i] ? l[i + n] : l[i];
    h[i] = h[i + n] > h[i] ? h[i + n] : h[i];
  }
  if constexpr (n > 1) Halve<n / 2>(l, h);
}

// The smallest and largest of N values by halving: element-wise loops the compiler vectorises,
// where one running minimum (which must honour NaN and -0) stays scalar. With `nan` set NaN values
// are left out first; without it there must be none.
template <size_t N>
void Range(const float* v, bool nan, float& lo, float& hi) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float l[N / 2], h[N / 2];
  if (nan) {
    float ln[N], hn[N];
    for (size_t i = 0; i < N; ++i) {
      const bool number = v[i] == v[i];
      ln[i] = number ? v[i] : kInf;
      hn[i] = number ? v[i] : -kInf;
    }
    for (size_t i = 0; i < N / 2; ++i) {
      l[i] = ln[i + N / 2] < ln[i] ? ln[i + N / 2] : ln[i];
      h[i] = hn[i + N / 2] > hn[i] ? hn[i + N / 2] : hn[i];
    }
  } else {
    for (size_t i = 0; i < N / 2; ++i) {
      l[i] = v[i + N / 2] < v[i] ? v[i + N / 2] : v[i];
      h[i] = v[i + N / 2] > v[i] ? v[i + N / 2] : v[i];
    }
  }
  Halve<N / 4>(l, h);
  lo = l[0];
  hi = h[0];
}

void Interleave(const float* __restrict x, const float* __restrict y, const float* __restrict z,
                float* __restrict xyz) {
  for (size_t i = 0; i < VertexBlocks::kBlock; ++i) {
    xyz[3 * i] = x[i];
    xyz[3 * i + 1] = y[i];
    xyz[3 * i + 2] = z[i];
  }
}

// One block of the dent; true if any vertex of it moved. The three coordinate arrays are said not
// to overlap each other or anything else here: without that the compiler vectorises only behind a
// run-time overlap check, which it does not add at -O2.
bool DentBlock(float* __restrict x, float* __restrict y, float* __restrict z, Vector3 centre, float r2,
               float inverseR2, Vector3 step, const FalloffTable& falloff, bool useNoise, float noiseSize) {
  constexpr size_t kBlock = VertexBlocks::kBlock;
  float t[kBlock], c[kBlock], factor[kBlock];
  int32_t inside[kBlock];  // all ones within the dent, else zero
  int any = 0;
  for (size_t j = 0; j < kBlock; ++j) {
    const float dx = x[j] - centre.x;
    const float dy = y[j] - centre.y;
    const float dz = z[j] - centre.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float scaled = d2 * inverseR2;
    inside[j] = -static_cast<int32_t>(d2 < r2);
    any |= inside[j];
    t[j] = Pick(inside[j], scaled, 0.0f);  // outside (or NaN): a harmless table read
  }
  if (!any) return false;
  falloff.Batch(t, c);
  if (useNoise) {
    float nx[kBlock], ny[kBlock];
    for (size_t j = 0; j < kBlock; ++j) {
      nx[j] = noiseSize * x[j];
      ny[j] = noiseSize * y[j];
    }
    engine::PerlinNoise(nx, ny, factor, kBlock);
  } else {
    std::fill(factor, factor + kBlock, 0.0f);
  }
  const float offset = useNoise ? 0.5f : 1.0f;  // the factor is noise + 0.5, or 0 + 1 without noise
  for (size_t j = 0; j < kBlock; ++j) {
    const float amount = c[j] * (factor[j] + offset);
    const float mx = x[j] + step.x * amount;
    const float my = y[j] + step.y * amount;
    const float mz = z[j] + step.z * amount;
    // Selected, not added as zero: -0 + 0 would turn a coordinate's sign bit.
    x[j] = Pick(inside[j], mx, x[j]);
    y[j] = Pick(inside[j], my, y[j]);
    z[j] = Pick(inside[j], mz, z[j]);
  }
  return true;
}

}  // namespace

void VertexBlocks::Refit(size_t block) {
  Vector3& lo = lo_[block];
  Vector3& hi = hi_[block];
  // A coordinate is NaN from the start or never: a dent moves only vertices within its reach.
  const bool nan = nan_[block] != 0;
  Range<kBlock>(X(block), nan, lo.x, hi.x);
  Range<kBlock>(Y(block), nan, lo.y, hi.y);
  Range<kBlock>(Z(block), nan, lo.z, hi.z);
}

void VertexBlocks::Store(size_t block, Vector3* verts) const {
  const size_t start = block * kBlock;
  const size_t end = std::min(start + kBlock, count_);
  if (end - start == kBlock) {
    // A whole block: a loop of a known length the compiler vectorises.
    static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices written as packed floats");
    Interleave(x_.data() + start, y_.data() + start, z_.data() + start,
               reinterpret_cast<float*>(verts + start));
    return;
  }
  for (size_t i = start; i < end; ++i) verts[i] = {x_[i], y_[i], z_[i]};
}

bool VertexBlocks::Dent(Vector3 centre, float r2, Vector3 step, const FalloffTable& falloff, bool useNoise,
                        float noiseSize, Vector3* verts) {
  static_assert(kBlock == FalloffTable::kBatch, "one fall-off batch per block");
  const float inverseR2 = 1.0f / r2;
  bool dented = false;
  // Each step runs over the whole block in a loop without branches the compiler vectorises; most
  // of a body lies outside a dent and costs only the box test.
  for (size_t b = 0; b < blocks_; ++b) {
    if (!Reaches(b, centre, r2)) continue;
    if (!DentBlock(X(b), Y(b), Z(b), centre, r2, inverseR2, step, falloff, useNoise, noiseSize)) continue;
    Refit(b);
    Store(b, verts);
    dented = true;
  }
  return dented;
}

}  // namespace Zavrin
