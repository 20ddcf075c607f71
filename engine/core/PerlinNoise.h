#pragma once
// Smooth 2-D noise for surface bumps, wind gusts and other organic variation.
#include <cstddef>

namespace engine {

// Deterministic, continuous noise in 0..1; 0.5 at every integer lattice point. The pattern repeats
// every 256 units on both axes. Non-finite input gives 0.5.
float PerlinNoise(float x, float y);

// PerlinNoise(x[i], y[i]) into out[i], the same bits, for runs of nearby points (a dent's vertices):
// the lattice corners' gradients are looked up again only when a point leaves the previous one's cell.
void PerlinNoise(const float* x, const float* y, float* out, size_t count);

}  // namespace engine
