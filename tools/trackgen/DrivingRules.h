#pragma once
// How a generated AI path gets its speed limits and overtaking room from the road:
//  - corner speed: v = sqrt(kLateralAccel * R), R the radius of the centre line (averaged over
//    kSmoothing metres), capped at kMaxSpeed;
//  - braking: going backwards along the line, v(s) <= sqrt(v(s + ds)^2 + 2 * kBrakeAccel * ds), so a
//    driver reaches every corner slow enough (twice round a closed loop, so the start line knows
//    the first corner);
//  - overtaking room on each side: (width / 2 - kCarHalfWidth - kMargin), scaled by how straight the
//    road is: full for R >= kOvertakeStraightRadius, none for R <= kOvertakeCornerRadius, linear
//    between.
#include <vector>

#include "trackgen/CenterLine.h"

namespace trackgen {

struct DrivingValues {
  float speedLimit = 0;    // m/s
  float overtakeLeft = 0;  // metres
  float overtakeRight = 0;
};

class DrivingRules {
 public:
  static constexpr double kLateralAccel = 9.0;  // m/s^2, a little under 1 g
  static constexpr double kBrakeAccel = 7.0;    // m/s^2
  static constexpr double kMaxSpeed = 75.0;     // m/s
  static constexpr double kSmoothing = 12.0;    // metres of centre line per radius estimate
  static constexpr double kCarHalfWidth = 1.0;
  static constexpr double kMargin = 0.5;
  static constexpr double kOvertakeStraightRadius = 250.0;
  static constexpr double kOvertakeCornerRadius = 60.0;

  // A drift course asks for more than the tyres hold: the car has to slide to make the corner.
  static constexpr double kDriftLateralAccel = 20.0;  // m/s^2

  // The values at every sample of `line` for a road `width` metres wide; `closed` for a loop.
  static std::vector<DrivingValues> Evaluate(const CenterLine& line, double width, bool closed,
                                             double lateralAccel = kLateralAccel);
  // The corner speed alone for a radius.
  static double CornerSpeed(double radius, double lateralAccel = kLateralAccel);
  static double OvertakeRoom(double radius, double width);
};

}  // namespace trackgen
