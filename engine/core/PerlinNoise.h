#pragma once
// Smooth 2-D noise for surface bumps, wind gusts and other organic variation.

namespace engine {

// Deterministic, continuous noise in 0..1; 0.5 at every integer lattice point. The pattern repeats
// every 256 units on both axes. Non-finite input gives 0.5.
float PerlinNoise(float x, float y);

}  // namespace engine
