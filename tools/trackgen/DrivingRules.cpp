/*
 * Derives a speed limit and overtaking room for each sample of a centre line. Evaluate smooths the
 * curvature into a radius, has CornerSpeed turn that into a speed, lowers the speeds backwards for
 * braking, and lastly asks OvertakeRoom for the free width. The functions keep no state.
 */
#include "trackgen/DrivingRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trackgen {

// An infinite radius means a straight. At 9 m/s^2 a 100 m radius gives 30 m/s, and the cap takes
// over from 625 m.
double DrivingRules::CornerSpeed(double radius, double lateralAccel) {
  if (!std::isfinite(radius)) return kMaxSpeed;
  return std::min(kMaxSpeed, std::sqrt(lateralAccel * std::abs(radius)));
}

// A 12 m road has 4.5 m of room; at a 155 m radius half of it is left, 2.25 m.
double DrivingRules::OvertakeRoom(double radius, double width) {
  const double room = std::max(0.0, width / 2 - kCarHalfWidth - kMargin);
  const double r = std::isfinite(radius) ? std::abs(radius) : kOvertakeStraightRadius;
  const double f =
      std::clamp((r - kOvertakeCornerRadius) / (kOvertakeStraightRadius - kOvertakeCornerRadius), 0.0, 1.0);
  return room * f;
}

std::vector<DrivingValues> DrivingRules::Evaluate(const CenterLine& line, double width, bool closed,
                                                  double lateralAccel) {
  const auto& s = line.Samples();
  const size_t n = s.size();
  std::vector<DrivingValues> out(n);
  if (n < 2) return out;
  const double step = line.Length() / static_cast<double>(n);
  const int half = std::max(1, static_cast<int>(std::lround(kSmoothing / step / 2)));
  std::vector<double> radius(n), speed(n);
  for (size_t i = 0; i < n; ++i) {
    double k = 0;
    int used = 0;
    for (int o = -half; o <= half; ++o) {
      const long j = static_cast<long>(i) + o;
      if (!closed && (j < 0 || j >= static_cast<long>(n))) continue;
      // Curvature is summed with its sign, so opposite bends within the window cancel out and
      // count as straighter road.
      k += s[static_cast<size_t>((j + static_cast<long>(n)) % static_cast<long>(n))].curvature;
      ++used;
    }
    k /= used;
    radius[i] = std::abs(k) > 1e-9 ? 1.0 / std::abs(k) : std::numeric_limits<double>::infinity();
    speed[i] = CornerSpeed(radius[i], lateralAccel);
  }
  const int rounds = closed ? 2 : 1;
  for (int r = 0; r < rounds; ++r) {
    // Runs backwards because each limit depends on the already lowered one ahead: with 30 m/s
    // ahead and a 2 m step, at most about 30.5 m/s is allowed here.
    for (size_t k = n; k-- > 0;) {
      const size_t next = k + 1;
      if (next >= n && !closed) continue;
      const double ahead = speed[next % n];
      speed[k] = std::min(speed[k], std::sqrt(ahead * ahead + 2 * kBrakeAccel * step));
    }
  }
  for (size_t i = 0; i < n; ++i) {
    out[i].speedLimit = static_cast<float>(std::round(speed[i] * 10) / 10);
    const float room = static_cast<float>(std::round(OvertakeRoom(radius[i], width) * 100) / 100);
    out[i].overtakeLeft = room;
    out[i].overtakeRight = room;
  }
  return out;
}

}  // namespace trackgen
