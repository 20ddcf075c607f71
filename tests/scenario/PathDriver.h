#pragma once
// A scripted driver for scenario tests: follows a line of points on the ground by steering for a
// point a few metres ahead and holds a speed with throttle and brake.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Vector3.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace test {

class PathDriver {
 public:
  PathDriver(Zavrin::CarController& car, ScriptedCarControl& control) : car_(car), control_(control) {}

  // Points about a metre apart, in driving order.
  std::vector<engine::Vector3> path;
  float lookahead = 9;       // metres
  float fullLockAngle = 30;  // degrees off the line that give full steering
  float speed = 50 / 3.6f;   // m/s held
  size_t reached = 0;        // the nearest point so far; it only moves forwards

  bool Done() const { return reached + 2 >= path.size(); }

  // One step's controls.
  void Drive() {
    const engine::SceneObject& o = car_.Owner();
    const engine::Vector3 at = o.Position();
    // The nearest point among the next few: the car never goes back along the line.
    size_t best = reached;
    float bestDistance = 1e9f;
    for (size_t i = reached; i < std::min(path.size(), reached + 20); ++i) {
      const float d = Flat(path[i] - at).SqrMagnitude();
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    reached = best;
    const size_t ahead = std::min(path.size() - 1, reached + static_cast<size_t>(lookahead));
    const engine::Vector3 toTarget = Flat(path[ahead] - at);
    const float angle = engine::Vector3::SignedAngle(Flat(o.Forward()), toTarget, engine::Vector3::Up());
    control_.horizontal = std::clamp(angle / fullLockAngle, -1.0f, 1.0f);
    const float v = car_.CurrentSpeed();
    control_.acceleration = v < speed ? std::clamp(0.4f + (speed - v) * 0.3f, 0.0f, 1.0f) : 0.0f;
    control_.brakeReverse = v > speed + 1.5f ? 0.3f : 0.0f;
  }

  static engine::Vector3 Flat(engine::Vector3 v) {
    v.y = 0;
    return v;
  }

 private:
  Zavrin::CarController& car_;
  ScriptedCarControl& control_;
};

// A straight from `from` to `to`, a metre apart.
inline void AddStraight(std::vector<engine::Vector3>& path, const engine::Vector3& from,
                        const engine::Vector3& to) {
  const float length = engine::Vector3::Distance(from, to);
  const int n = std::max(1, static_cast<int>(length));
  for (int i = 0; i <= n; ++i) path.push_back(engine::Vector3::Lerp(from, to, static_cast<float>(i) / n));
}

// An arc about `centre` from `startDegrees` through `sweepDegrees` (positive: from +x towards +z).
inline void AddArc(std::vector<engine::Vector3>& path, const engine::Vector3& centre, float radius,
                   float startDegrees, float sweepDegrees) {
  const float length = std::fabs(sweepDegrees) * 3.14159265f / 180 * radius;
  const int n = std::max(1, static_cast<int>(length));
  for (int i = 0; i <= n; ++i) {
    const float a = (startDegrees + sweepDegrees * static_cast<float>(i) / n) * 3.14159265f / 180;
    path.push_back(centre + engine::Vector3{radius * std::cos(a), 0, radius * std::sin(a)});
  }
}

}  // namespace test
