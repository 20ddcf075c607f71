#pragma once
// The pursuit town: a grid of asphalt streets with junctions between blocks of pavement, buildings
// (boxes with colliders) on the blocks, a looped patrol AIPath along the streets and "Respawn"
// points on the streets.
#include "engine/core/Vector3.h"
#include "trackgen/GeneratedTrack.h"

namespace trackgen {

class PursuitTown {
 public:
  static constexpr int kStreets = 5;  // in each direction
  static constexpr double kStreetWidth = 14.0;
  static constexpr double kBlock = 60.0;  // pavement block side
  static constexpr double kPitch = kStreetWidth + kBlock;
  static constexpr double kPavementHeight = 0.15;

  // Centre of street k (0 .. kStreets - 1) along x or z.
  static double StreetCentre(int k) { return (k - (kStreets - 1) / 2.0) * kPitch; }
  static GeneratedTrack Generate();
};

}  // namespace trackgen
