#include "ai/PositioningAIControl.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Zavrin {

bool PositioningAIControl::Finished() const {
  const Zavrin::AIPath* path = AIPath.Get();
  return path && !path->LoopedPath && progressDistance_ >= path->Length();
}

bool PositioningAIControl::StartPositioning() {
  if (!AIPath) AIPath = AIPath::FirstPath();
  Zavrin::AIPath* path = AIPath.Get();
  if (!path) {
    BindCar();  // so the car can be left on its hand brake
    StandStill("AIPath not found");
    return false;
  }
  if (path->PointsCount < 2 || path->Distances.empty()) {
    BindCar();
    StandStill("AIPath has fewer than two waypoints");
    return false;
  }
  if (!AIConfigAsset) {
    if (!path->AIConfigAsset) {
      BindCar();
      StandStill("AIConfig not found");
      return false;
    }
    AIConfigAsset = path->AIConfigAsset;
  }
  if (!BaseAIControl::StartBase()) return false;

  // The nearest half-metre step of the path; a later step wins only when strictly nearer.
  const engine::Vector3 position = Owner().Position();
  float best = 0;
  float bestSqr = (path->GetRoutePoint(0).Position - position).SqrMagnitude();
  for (float d = 0; d < path->Length();) {
    d += 0.5f;
    const float sqr = (path->GetRoutePoint(d).Position - position).SqrMagnitude();
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = d;
    }
  }
  progressDistance_ = best;
  progressPoint_ = path->GetRoutePoint(best);
  return true;
}

void PositioningAIControl::OnStart() { StartPositioning(); }

bool PositioningAIControl::StopAtTheEnd() {
  if (!Finished()) {
    SetHandBrake(false);
    return false;
  }
  SetHandBrake(true);
  ReleaseControls();
  return true;
}

void PositioningAIControl::PerPhysicsStep() {
  Zavrin::AIPath* path = AIPath.Get();
  const CarController* car = Car();
  if (!path || !car) return;
  const engine::Vector3 position = Owner().Position();
  const float advance = std::max(car->CurrentSpeed() * engine::Time::FixedDeltaTime(), 0.5f);
  // Walk on while the car is past the point; an open path's end has no direction, which stops it. A
  // car thrown far off the path stops the walk after one lap's worth of steps.
  const int most = static_cast<int>(path->Length() / 0.5f) + 2;
  for (int i = 0;
       i < most && engine::Vector3::Dot(progressPoint_.Direction, progressPoint_.Position - position) < 0;
       ++i) {
    progressDistance_ += advance;
    progressPoint_ = path->GetRoutePoint(progressDistance_);
  }
  SpeedLimit = progressPoint_.SpeedLimit;
}

}  // namespace Zavrin
