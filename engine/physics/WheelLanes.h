#pragma once
// Four floats side by side, so the wheel solver works on four wheels with each instruction. Plain
// compiler vector types, which map to SSE on x86 and NEON on ARM; the few operations the language
// does not offer use SSE intrinsics on x86 and plain lane code elsewhere (with the same results).
// The same operations on one plain float (a bool for a mask) let code written for lanes run on a
// single value too, with the same bits in each lane.
#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::lanes {

using F = float __attribute__((vector_size(16)));
using M = int32_t __attribute__((vector_size(16)));  // all bits set where true
constexpr int kWidth = 4;

[[gnu::always_inline]] inline F Splat(float x) { return F{x, x, x, x}; }

// The vector conditional: one blend where the target has it, and/andnot/or elsewhere.
[[gnu::always_inline]] inline F Select(M m, F a, F b) { return m ? a : b; }
[[gnu::always_inline]] inline M Select(M m, M a, M b) { return m ? a : b; }

// `a` where the mask is set, zero elsewhere: Select(m, a, 0) in one operation.
[[gnu::always_inline]] inline F Keep(M m, F a) { return reinterpret_cast<F>(m & reinterpret_cast<M>(a)); }
// `a` where the mask is clear, zero where it is set.
[[gnu::always_inline]] inline F Drop(M m, F a) { return reinterpret_cast<F>(~m & reinterpret_cast<M>(a)); }

[[gnu::always_inline]] inline F Abs(F a) {
  return reinterpret_cast<F>(reinterpret_cast<M>(a) & M{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}

#if defined(__SSE2__)
[[gnu::always_inline]] inline F Min(F a, F b) {
  return reinterpret_cast<F>(_mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
}
[[gnu::always_inline]] inline F Max(F a, F b) {
  return reinterpret_cast<F>(_mm_max_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(b)));
}
[[gnu::always_inline]] inline F Sqrt(F a) {
  return reinterpret_cast<F>(_mm_sqrt_ps(reinterpret_cast<__m128>(a)));
}
[[gnu::always_inline]] inline bool Any(M m) { return _mm_movemask_ps(reinterpret_cast<__m128>(m)) != 0; }
[[gnu::always_inline]] inline bool All(M m) { return _mm_movemask_ps(reinterpret_cast<__m128>(m)) == 0xf; }
[[gnu::always_inline]] inline int Count(M m) {
  return __builtin_popcount(static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m))));
}
#else
[[gnu::always_inline]] inline F Min(F a, F b) { return Select(a < b, a, b); }
[[gnu::always_inline]] inline F Max(F a, F b) { return Select(a > b, a, b); }
[[gnu::always_inline]] inline F Sqrt(F a) {
  F out;
  for (int i = 0; i < kWidth; ++i) out[i] = std::sqrt(a[i]);
  return out;
}
[[gnu::always_inline]] inline bool Any(M m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
[[gnu::always_inline]] inline bool All(M m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }
[[gnu::always_inline]] inline int Count(M m) { return -(m[0] + m[1] + m[2] + m[3]); }
#endif

[[gnu::always_inline]] inline F Clamp(F a, F lo, F hi) { return Min(Max(a, lo), hi); }
// `a` times the sign of `sign` (+1 or -1, by its sign bit): exact, and cheaper than a multiply.
[[gnu::always_inline]] inline F TimesSignOf(F a, F sign) {
  const M bit = M{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  return reinterpret_cast<F>(reinterpret_cast<M>(a) ^ (reinterpret_cast<M>(sign) & bit));
}
// `a` (not negative) with the sign bit of `sign`.
[[gnu::always_inline]] inline F WithSignOf(F a, F sign) {
  const M bit = M{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  return reinterpret_cast<F>(reinterpret_cast<M>(a) | (reinterpret_cast<M>(sign) & bit));
}
// Neighbours added: a0 + a1, a2 + a3, b0 + b1, b2 + b3. Twice over, four vectors' lane sums side by
// side, each added as (x0 + x1) + (x2 + x3).
[[gnu::always_inline]] inline F PairSums(F a, F b) {
  return __builtin_shufflevector(a, b, 0, 2, 4, 6) + __builtin_shufflevector(a, b, 1, 3, 5, 7);
}
// Lane k in every lane.
template <int k>
[[gnu::always_inline]] inline F Broadcast(F a) {
  return __builtin_shufflevector(a, a, k, k, k, k);
}

// Eight lanes: two vehicles of four wheels side by side, one in each half. Where the target has
// 256-bit registers an operation is one instruction; elsewhere the compiler takes the halves in
// turn. Each half gives the same bits as the four-lane operation would.
// Only the wheel solver uses these, all inlined: how a 256-bit value would pass between functions
// built for different targets does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"
using F8 = float __attribute__((vector_size(32)));
using M8 = int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline F Low(F8 a) { return __builtin_shufflevector(a, a, 0, 1, 2, 3); }
[[gnu::always_inline]] inline F High(F8 a) { return __builtin_shufflevector(a, a, 4, 5, 6, 7); }
[[gnu::always_inline]] inline M Low(M8 a) { return __builtin_shufflevector(a, a, 0, 1, 2, 3); }
[[gnu::always_inline]] inline M High(M8 a) { return __builtin_shufflevector(a, a, 4, 5, 6, 7); }
[[gnu::always_inline]] inline F8 Join(F lo, F hi) {
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}

[[gnu::always_inline]] inline F8 Select(M8 m, F8 a, F8 b) { return m ? a : b; }
[[gnu::always_inline]] inline M8 Select(M8 m, M8 a, M8 b) { return m ? a : b; }
[[gnu::always_inline]] inline F8 Keep(M8 m, F8 a) {
  return reinterpret_cast<F8>(m & reinterpret_cast<M8>(a));
}
[[gnu::always_inline]] inline F8 Drop(M8 m, F8 a) {
  return reinterpret_cast<F8>(~m & reinterpret_cast<M8>(a));
}
[[gnu::always_inline]] inline F8 Abs(F8 a) {
  return reinterpret_cast<F8>(reinterpret_cast<M8>(a) & 0x7fffffff);
}
// The same choice as the four-lane forms: the second operand when either is not a number.
[[gnu::always_inline]] inline F8 Min(F8 a, F8 b) { return a < b ? a : b; }
[[gnu::always_inline]] inline F8 Max(F8 a, F8 b) { return a > b ? a : b; }
[[gnu::always_inline]] inline F8 Sqrt(F8 a) { return Join(Sqrt(Low(a)), Sqrt(High(a))); }
[[gnu::always_inline]] inline bool Any(M8 m) { return Any(Low(m) | High(m)); }
[[gnu::always_inline]] inline bool All(M8 m) { return All(Low(m) & High(m)); }
[[gnu::always_inline]] inline F8 Clamp(F8 a, F8 lo, F8 hi) { return Min(Max(a, lo), hi); }
[[gnu::always_inline]] inline F8 TimesSignOf(F8 a, F8 sign) {
  return reinterpret_cast<F8>(reinterpret_cast<M8>(a) ^ (reinterpret_cast<M8>(sign) & INT32_MIN));
}
[[gnu::always_inline]] inline F8 WithSignOf(F8 a, F8 sign) {
  return reinterpret_cast<F8>(reinterpret_cast<M8>(a) | (reinterpret_cast<M8>(sign) & INT32_MIN));
}
// The same within each half.
[[gnu::always_inline]] inline F8 PairSums(F8 a, F8 b) {
  return __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14) +
         __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
}
template <int k>
[[gnu::always_inline]] inline F8 Broadcast(F8 a) {
  return __builtin_shufflevector(a, a, k, k, k, k, k + 4, k + 4, k + 4, k + 4);
}

// One lane: a float, and a bool for its mask. Each operation gives the bits the vector forms give
// in every lane (Min and Max keep the second operand when either is not a number, as they do).
[[gnu::always_inline]] inline float Select(bool m, float a, float b) { return m ? a : b; }
[[gnu::always_inline]] inline bool Select(bool m, bool a, bool b) { return m ? a : b; }
[[gnu::always_inline]] inline float Keep(bool m, float a) { return m ? a : 0.0f; }
[[gnu::always_inline]] inline float Drop(bool m, float a) { return m ? 0.0f : a; }
[[gnu::always_inline]] inline float Abs(float a) { return std::fabs(a); }
[[gnu::always_inline]] inline float Min(float a, float b) { return a < b ? a : b; }
[[gnu::always_inline]] inline float Max(float a, float b) { return a > b ? a : b; }
[[gnu::always_inline]] inline float Sqrt(float a) { return std::sqrt(a); }
[[gnu::always_inline]] inline bool Any(bool m) { return m; }
[[gnu::always_inline]] inline bool All(bool m) { return m; }
[[gnu::always_inline]] inline int Count(bool m) { return m ? 1 : 0; }
[[gnu::always_inline]] inline float Clamp(float a, float lo, float hi) { return Min(Max(a, lo), hi); }
[[gnu::always_inline]] inline float TimesSignOf(float a, float sign) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(a) ^ (std::bit_cast<uint32_t>(sign) & 0x80000000u));
}
[[gnu::always_inline]] inline float WithSignOf(float a, float sign) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(a) | (std::bit_cast<uint32_t>(sign) & 0x80000000u));
}

// Both, for masks of any width (one lane's masks are bools, where Clang reads `&` as a mistyped `&&`).
[[gnu::always_inline]] inline M And(M a, M b) { return a & b; }
[[gnu::always_inline]] inline M8 And(M8 a, M8 b) { return a & b; }
[[gnu::always_inline]] inline bool And(bool a, bool b) { return a && b; }

// `a` and not `b`, for masks of any width.
[[gnu::always_inline]] inline M AndNot(M a, M b) { return a & ~b; }
[[gnu::always_inline]] inline M8 AndNot(M8 a, M8 b) { return a & ~b; }
[[gnu::always_inline]] inline bool AndNot(bool a, bool b) { return a && !b; }

// What code written for any width needs to know of it: the mask type, the lanes, one value in all.
template <class T>
struct Width;
template <>
struct Width<float> {
  using M = bool;
  static constexpr int kLanes = 1;
  [[gnu::always_inline]] static float Splat(float x) { return x; }
};
template <>
struct Width<F> {
  using M = lanes::M;
  static constexpr int kLanes = kWidth;
  [[gnu::always_inline]] static F Splat(float x) { return lanes::Splat(x); }
};
template <>
struct Width<F8> {
  using M = M8;
  static constexpr int kLanes = 2 * kWidth;
  [[gnu::always_inline]] static F8 Splat(float x) { return F8{x, x, x, x, x, x, x, x}; }
};
template <class T>
using MaskOf = typename Width<T>::M;
template <class T>
[[gnu::always_inline]] inline T SplatOf(float x) {
  return Width<T>::Splat(x);
}

}  // namespace engine::lanes
