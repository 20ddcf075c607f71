#pragma once
// The race circuit: a closed centre line with fast sweepers and slow hairpins, asphalt road with
// edge lines and a start line, kerbs on the inside of corners, run-off on both sides (grass, and
// on the outside of corners sand or gravel by how tight the corner is), barriers beyond the run-off,
// a ground plane, a start grid of "Respawn" points and an AIPath loop.
#include <utility>
#include <vector>

#include "trackgen/CenterLine.h"
#include "trackgen/GeneratedTrack.h"

namespace trackgen {

class RaceTrack {
 public:
  static constexpr double kRoadWidth = 12.0;
  static constexpr double kSpacing = 2.5;       // metres between centre-line samples
  static constexpr double kKerbRadius = 150.0;  // corners tighter than this get kerbs
  static constexpr double kKerbWidth = 1.2;
  static constexpr double kRunoffWidth = 16.0;   // from the road edge to the barrier
  static constexpr double kGravelRadius = 90.0;  // outside of corners tighter than this: gravel
  static constexpr double kSandRadius = 180.0;   // ... tighter than this: sand; else grass
  static constexpr double kWaypointSpacing = 25.0;
  static constexpr int kGridSlots = 8;

  // The centre line's control points (x, z), driven in this order.
  static std::vector<std::pair<double, double>> ControlPoints();
  static CenterLine Line() { return CenterLine(ControlPoints(), kSpacing); }
  // Index of the sample where the start line is.
  static size_t StartSample(const CenterLine& line);

  static GeneratedTrack Generate();
};

}  // namespace trackgen
