#pragma once
// The centre line of a closed road: a uniform Catmull-Rom curve through designer control points
// (x, z on the ground), resampled at an even spacing by arc length. Everything is computed in double
// so the output never depends on float rounding order.
#include <vector>

#include "engine/core/Vector3.h"

namespace trackgen {

struct LineSample {
  double x = 0, z = 0;    // position on the ground
  double dx = 0, dz = 1;  // unit direction of travel
  double curvature = 0;   // 1 / radius; positive turns right (clockwise seen from above)
  double distance = 0;    // along the line from sample 0
  engine::Vector3 Position(float y = 0) const;
  // The unit vector to the right of the direction of travel.
  engine::Vector3 Right() const;
  float HeadingDegrees() const;
};

class CenterLine {
 public:
  // `control` are (x, z) pairs of a closed loop; `spacing` the distance between samples in metres.
  CenterLine(const std::vector<std::pair<double, double>>& control, double spacing);

  const std::vector<LineSample>& Samples() const { return samples_; }
  double Length() const { return length_; }
  // Shortest distance from a ground point to the line (between samples).
  double DistanceTo(double x, double z) const;
  // The smallest |radius| of the line (metres).
  double MinRadius() const;

 private:
  std::vector<LineSample> samples_;
  double length_ = 0;
};

}  // namespace trackgen
