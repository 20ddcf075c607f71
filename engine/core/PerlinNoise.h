#pragma once
// Smooth 2-D noise for surface bumps, wind gusts and other organic variation.
#include <cstddef>

namespace engine {

// Deterministic, continuous noise in 0..1; 0.5 at every integer lattice point. The pattern repeats
// every 256 units on both axes. Non-finite input gives 0.5.
float PerlinNoise(float x, float y);

// PerlinNoise(x[i], y[i]) into out[i], the same bits, for many points at once (a dent's vertices),
// in vectorised blocks of 64. `out` must not overlap `x` or `y`.
void PerlinNoise(const float* x, const float* y, float* out, size_t count);

}  // namespace engine
