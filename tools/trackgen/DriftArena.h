#pragma once
// The drift arena: a square of open asphalt on a grass plain, painted guide lines along a looped
// drift course, traffic cones (small dynamic bodies) on the inside of its bends, "Respawn" points
// and a closed AIPath round the course.
#include <utility>
#include <vector>

#include "trackgen/CenterLine.h"
#include "trackgen/GeneratedTrack.h"

namespace trackgen {

class DriftArena {
 public:
  static constexpr double kPadSize = 240.0;  // asphalt square, metres
  static constexpr double kCourseWidth = 20.0;
  static constexpr double kWaypointSpacing = 12.0;

  static std::vector<std::pair<double, double>> ControlPoints();
  static CenterLine Line() { return CenterLine(ControlPoints(), 2.0); }
  static GeneratedTrack Generate();
};

}  // namespace trackgen
