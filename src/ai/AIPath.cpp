/*
 * Turns waypoints into a curve queried by travelled distance. Creation registers the path and
 * builds the distance tables; a lookup then wraps or limits the distance, finds its segment,
 * blends the waypoint values linearly and the position by spline. Lookups keep their working
 * values in members, so even a query changes the object.
 */
#include "ai/AIPath.h"

#include <algorithm>
#include <cmath>

namespace Zavrin {

using engine::Vector3;

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

void AIPath::OnCreate() {
  std::erase_if(AIPaths, [](const engine::Ref<AIPath>& p) { return !p; });
  if (AIPaths.empty()) firstPath_ = this;
  AIPaths.emplace_back(this);
  if (Waypoints.size() > 1) CachePositionsAndDistances();
  PointsCount = static_cast<int>(Waypoints.size());
  for (WaypointData& w : Waypoints) w.SpeedLimit = std::max(0.0f, std::min(w.SpeedLimit, MaxSpeedLimit));
}

void AIPath::CachePositionsAndDistances() {
  Points.clear();
  Distances.clear();
  const size_t n = Waypoints.size();
  float sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector3 p = Waypoints[i].position();
    Points.push_back(p);
    Distances.push_back(sum);
    // On an open path the last pass adds the leg back to the start, but that sum is not stored, so
    // length_ ends at the last waypoint.
    sum += Vector3::Distance(p, Waypoints[(i + 1) % n].position());
  }
  if (LoopedPath) {
    // A looped square with sides of 10 gets distances 0, 10, 20, 30, 40, while PointsCount stays
    // 4.
    Distances.push_back(sum);
    Points.push_back(Waypoints[0].position());
  }
  length_ = Distances.back();
}

// The curve passes through p1 at i = 0 and p2 at i = 1; p0 and p3 only shape the bend.
Vector3 AIPath::CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                           float i) {
  const float i2 = i * i, i3 = i2 * i;
  return (p1 * 2.0f + (p2 - p0) * i + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * i2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * i3) *
         0.5f;
}

Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                 float& speedLimit) {
  if (Distances.empty()) {
    // No tables (fewer than two waypoints): the only waypoint, or the origin with none.
    const WaypointData none;
    const WaypointData& w = Waypoints.empty() ? none : Waypoints.front();
    overtakeZoneLeft = w.OvertakeZoneLeft;
    overtakeZoneRight = w.OvertakeZoneRight;
    speedLimit = w.SpeedLimit;
    return w.position();
  }
  // On a loop of length 40, 45 becomes 5 and -5 becomes 35.
  float d;
  if (LoopedPath) {
    // A loop of zero length (all waypoints on one spot) has nothing to wrap into.
    d = length_ > 0 ? std::clamp(dist - length_ * std::floor(dist / length_), 0.0f, length_) : 0.0f;
  } else {
    d = std::min(dist, length_);
  }
  const int entries = static_cast<int>(Distances.size());
  // When no entry exceeds d, i stays at entries and the steps below give I = 0 at the path's end.
  int i = entries;
  for (int k = 0; k < entries; ++k) {
    if (Distances[static_cast<size_t>(k)] > d) {
      i = k;
      break;
    }
  }
  const int n = PointsCount;
  P1n = (n + i - 1) % n;
  P2n = i % n;
  const float a = Distances[static_cast<size_t>(P1n)];
  // Indexed by i rather than P2n: on the closing segment of that square P2n is 0, but the distance
  // needed is entry 4, which is 40.
  const float b = Distances[static_cast<size_t>(i % entries)];
  I = a == b ? 0.0f : std::clamp((d - a) / (b - a), 0.0f, 1.0f);

  const WaypointData& w1 = Waypoints[static_cast<size_t>(P1n)];
  const WaypointData& w2 = Waypoints[static_cast<size_t>(P2n)];
  overtakeZoneLeft = Lerp(w1.OvertakeZoneLeft, w2.OvertakeZoneLeft, I);
  overtakeZoneRight = Lerp(w1.OvertakeZoneRight, w2.OvertakeZoneRight, I);
  speedLimit = Lerp(w1.SpeedLimit, w2.SpeedLimit, I);

  if (LoopedPath) {
    P0n = (n + i - 2) % n;
    P3n = (i + 1) % n;
  } else {
    P0n = i > 2 ? i - 2 : 0;
    P3n = std::min(i + 1, static_cast<int>(Points.size()) - 1);
  }
  P0 = Points[static_cast<size_t>(P0n)];
  P1 = Points[static_cast<size_t>(P1n)];
  P2 = Points[static_cast<size_t>(P2n)];
  P3 = Points[static_cast<size_t>(P3n)];
  return CatmullRom(P0, P1, P2, P3, I);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
  float left = 0, right = 0, limit = 0;
  const Vector3 position = GetRoutePosition(dist, left, right, limit);
  float ignoredLeft = 0, ignoredRight = 0, ignoredLimit = 0;
  // This second lookup leaves the scratch members describing the point 0.1 further on. At the end
  // of an open path both lookups coincide, so the direction is zero.
  const Vector3 ahead = GetRoutePosition(dist + 0.1f, ignoredLeft, ignoredRight, ignoredLimit);
  const Vector3 delta = ahead - position;
  const float length = delta.Magnitude();
  const Vector3 direction = length > 1e-5f ? delta / length : Vector3::Zero();
  return {position, direction, left, right, limit};
}

}  // namespace Zavrin
