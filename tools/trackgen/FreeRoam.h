#pragma once
// The free-roam map: an 800 m terrain whose surface changes along x (desert, sand, grass, dirt,
// desert, in cells of 10 m: the strip a TerrainGroundEntity reads), flat in the middle and hilly
// beyond, with ramps, a moving platform, a shuttle, a turntable, plazas to walk on, a spot for a parked
// trailer and "Respawn" points.
#include <cstdint>
#include <vector>

#include "trackgen/GeneratedTrack.h"

namespace trackgen {

class FreeRoam {
 public:
  static constexpr double kSize = 800.0;  // metres, square, centred on the origin
  static constexpr double kCell = 10.0;   // grid and surface cell size
  static constexpr double kFlat = 140.0;  // |x|, |z| below this are flat
  // Terrain layers: the index written per cell.
  enum Layer : uint8_t { kSandLayer = 0, kDirtLayer = 1, kDesertLayer = 2, kGrassLayer = 3 };

  static double Height(double x, double z);
  // The dominant layer of each 10 m cell from x = -400 eastwards.
  static std::vector<uint8_t> Layers();
  static GeneratedTrack Generate();
};

}  // namespace trackgen
