#pragma once
// Four floats side by side, so the wheel solver works on four wheels with each instruction. Plain
// compiler vector types, which map to SSE on x86 and NEON on ARM; the few operations the language
// does not offer use SSE intrinsics on x86 and plain lane code elsewhere (with the same results).
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::lanes {

using F = float __attribute__((vector_size(16)));
using M = int32_t __attribute__((vector_size(16)));  // all bits set where true
constexpr int kWidth = 4;

inline F Splat(float x) { return F{x, x, x, x}; }

inline F Select(M m, F a, F b) {
  return reinterpret_cast<F>((m & reinterpret_cast<M>(a)) | (~m & reinterpret_cast<M>(b)));
}

inline M Select(M m, M a, M b) { return (m & a) | (~m & b); }

// `a` where the mask is set, zero elsewhere: Select(m, a, 0) in one operation.
inline F Keep(M m, F a) { return reinterpret_cast<F>(m & reinterpret_cast<M>(a)); }
// `a` where the mask is clear, zero where it is set.
inline F Drop(M m, F a) { return reinterpret_cast<F>(~m & reinterpret_cast<M>(a)); }

inline F Abs(F a) {
  return reinterpret_cast<F>(reinterpret_cast<M>(a) & M{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}

#if defined(__SSE2__)
inline F Min(F a, F b) {
  return reinterpret_cast<F>(_mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
}
inline F Max(F a, F b) {
  return reinterpret_cast<F>(_mm_max_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
}
inline F Sqrt(F a) { return reinterpret_cast<F>(_mm_sqrt_ps(reinterpret_cast<__m128>(a))); }
inline bool Any(M m) { return _mm_movemask_ps(reinterpret_cast<__m128>(m)) != 0; }
inline int Count(M m) {
  return __builtin_popcount(static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m))));
}
#else
inline F Min(F a, F b) { return Select(a < b, a, b); }
inline F Max(F a, F b) { return Select(a > b, a, b); }
inline F Sqrt(F a) {
  F out;
  for (int i = 0; i < kWidth; ++i) out[i] = std::sqrt(a[i]);
  return out;
}
inline bool Any(M m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
inline int Count(M m) { return -(m[0] + m[1] + m[2] + m[3]); }
#endif

inline F Clamp(F a, F lo, F hi) { return Min(Max(a, lo), hi); }
// `a` times the sign of `sign` (+1 or -1, by its sign bit): exact, and cheaper than a multiply.
inline F TimesSignOf(F a, F sign) {
  const M bit = M{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  return reinterpret_cast<F>(reinterpret_cast<M>(a) ^ (reinterpret_cast<M>(sign) & bit));
}
// The sum of the lanes in every lane. Each lane adds the same pairs, so all of them hold the same bits.
inline F Total(F a) {
  const F pairs = a + __builtin_shufflevector(a, a, 2, 3, 0, 1);
  return pairs + __builtin_shufflevector(pairs, pairs, 1, 0, 3, 2);
}

}  // namespace engine::lanes
