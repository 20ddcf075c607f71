#pragma once
// One graphics quality level, as listed in assets/settings/quality.json.
#include <string>

namespace engine {

struct QualityLevel {
  std::string name;
  float resolutionScale = 1.0f;  // of the window's pixel size, 0.25..2
  bool shadows = true;
  int shadowMapSize = 2048;      // pixels per side, a power of two 256..8192
  float shadowDistance = 80.0f;  // metres from the camera that the sun's shadows cover
  int msaaSamples = 4;           // 0 (off), 2, 4 or 8
  int particleBudget = 2000;     // live particles over every system
  // Point and spot lights (headlights, lamps) a frame lights with, nearest to the camera first;
  // each one costs the lit shader a loop pass on every pixel. 0..32, the shaders' limit.
  int lightBudget = 32;
  // Octaves of the sky's cloud noise, 0 (no clouds) .. 6; each costs the sky a noise pass per pixel.
  int skyDetail = 4;
  // 1: world-tiled surfaces take their picture a second time, eight times larger, against the
  // visible repeat; 0: one look-up (on a CPU rasteriser each look-up costs every ground pixel).
  int surfaceDetail = 1;
};

}  // namespace engine
