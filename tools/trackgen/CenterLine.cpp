/*
 * Turns a closed ring of control points into evenly spaced samples with direction and curvature,
 * and answers distance and radius queries from them. The constructor does all the building: it
 * traces the curve as a dense polyline, measures it, walks it in equal steps and derives each
 * sample from its two neighbours. Indices wrap throughout, so the last sample joins the first.
 */
#include "trackgen/CenterLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trackgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, z;
};

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents there.
P CatmullRom(const P& p0, const P& p1, const P& p2, const P& p3, double t) {
  auto f = [t](double a, double b, double c, double d) {
    return 0.5 *
           (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (3 * b - a - 3 * c + d) * t * t * t);
  };
  return {f(p0.x, p1.x, p2.x, p3.x), f(p0.z, p1.z, p2.z, p3.z)};
}

}  // namespace

engine::Vector3 LineSample::Position(float y) const {
  return {static_cast<float>(x), y, static_cast<float>(z)};
}

engine::Vector3 LineSample::Right() const { return {static_cast<float>(dz), 0, static_cast<float>(-dx)}; }

// Zero is +z and 90 is +x; negative angles gain 360, so -x reads 270.
float LineSample::HeadingDegrees() const {
  double h = std::atan2(dx, dz) * 180.0 / kPi;
  if (h < 0) h += 360.0;
  return static_cast<float>(h);
}

// Fewer than three points or a non-positive spacing leaves no samples and a length of zero.
CenterLine::CenterLine(const std::vector<std::pair<double, double>>& control, double spacing) {
  const size_t n = control.size();
  if (n < 3 || spacing <= 0) return;
  // A dense polyline of the curve first, then even steps along it.
  constexpr int kDense = 200;
  std::vector<P> dense;
  for (size_t i = 0; i < n; ++i) {
    auto at = [&](size_t k) {
      const auto& c = control[k % n];
      return P{c.first, c.second};
    };
    const P p0 = at(i + n - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    for (int k = 0; k < kDense; ++k)
      dense.push_back(CatmullRom(p0, p1, p2, p3, static_cast<double>(k) / kDense));
  }
  // One entry more than the points: the last includes the closing segment back to the start.
  std::vector<double> cumulative(dense.size() + 1, 0.0);
  for (size_t i = 0; i < dense.size(); ++i) {
    const P& a = dense[i];
    const P& b = dense[(i + 1) % dense.size()];
    cumulative[i + 1] = cumulative[i] + std::hypot(b.x - a.x, b.z - a.z);
  }
  const double total = cumulative.back();
  // The spacing is adjusted to fit a whole number of steps, or the closing gap would differ: 501 m
  // at 2.0 gives 251 steps of about 1.996 m.
  const int count = std::max(3, static_cast<int>(std::lround(total / spacing)));
  const double step = total / count;
  // Distances only grow, so the segment search carries on from the previous sample.
  size_t seg = 0;
  std::vector<P> pts;
  for (int k = 0; k < count; ++k) {
    const double s = k * step;
    while (cumulative[seg + 1] < s) ++seg;
    const double len = cumulative[seg + 1] - cumulative[seg];
    const double t = len > 0 ? (s - cumulative[seg]) / len : 0;
    const P& a = dense[seg];
    const P& b = dense[(seg + 1) % dense.size()];
    pts.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t});
  }
  length_ = total;
  samples_.resize(pts.size());
  const size_t m = pts.size();
  for (size_t i = 0; i < m; ++i) {
    const P& prev = pts[(i + m - 1) % m];
    const P& cur = pts[i];
    const P& next = pts[(i + 1) % m];
    LineSample& s = samples_[i];
    s.x = cur.x;
    s.z = cur.z;
    s.distance = i * step;
    const double tx = next.x - prev.x, tz = next.z - prev.z, tl = std::hypot(tx, tz);
    s.dx = tx / tl;
    s.dz = tz / tl;
    // Turning angle over the two half steps: the heading change per metre.
    const double h0 = std::atan2(cur.x - prev.x, cur.z - prev.z);
    const double h1 = std::atan2(next.x - cur.x, next.z - cur.z);
    // Headings jump at ±180 degrees: from 170 to -170 the raw difference is -340, which wraps to a
    // right turn of 20.
    double dh = h1 - h0;
    while (dh > kPi) dh -= 2 * kPi;
    while (dh < -kPi) dh += 2 * kPi;
    s.curvature = dh / step;
  }
}

// Projects the point onto each segment and clamps to its ends. For a segment from (0, 0) to (10,
// 0), the point (13, 4) gives t = 1.3, clamped to 1, and distance 5.
double CenterLine::DistanceTo(double x, double z) const {
  double best = std::numeric_limits<double>::max();
  const size_t m = samples_.size();
  for (size_t i = 0; i < m; ++i) {
    const LineSample& a = samples_[i];
    const LineSample& b = samples_[(i + 1) % m];
    const double ex = b.x - a.x, ez = b.z - a.z, len2 = ex * ex + ez * ez;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * ex + (z - a.z) * ez) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(a.x + ex * t - x, a.z + ez * t - z));
  }
  return best;
}

// Infinity when no sample bends.
double CenterLine::MinRadius() const {
  double k = 0;
  for (const LineSample& s : samples_) k = std::max(k, std::abs(s.curvature));
  return k > 0 ? 1.0 / k : std::numeric_limits<double>::infinity();
}

}  // namespace trackgen
