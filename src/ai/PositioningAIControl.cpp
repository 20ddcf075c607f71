#include "ai/PositioningAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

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
  // Thrown over a barrier, a car can wander the run-off for ever, and one spinning its wheels along a
  // barrier creeps backwards faster than the stuck test's 1 m/s: either keeps moving, so that test
  // never fires. Far from its place on the path for long, or not moving on along it, it goes back.
  const float dt = engine::Time::FixedDeltaTime();
  const engine::Vector3 off = position - progressPoint_.Position;
  lostTime_ = off.x * off.x + off.z * off.z > kLostDistance * kLostDistance ? lostTime_ + dt : 0;
  if (progressDistance_ - markProgress_ >= kOffPathDistance) {
    markProgress_ = progressDistance_;
    stillTime_ = 0;
  } else {
    stillTime_ += dt;
  }
  if (lostTime_ > kLostTime || stillTime_ > kNoProgressTime) {
    ReleaseControls();
    ResetCar(true);
  }
}

void PositioningAIControl::ResetStuckCar() { ResetCar(false); }

void PositioningAIControl::ResetCar(bool ontoPath) {
  CarController* car = Car();
  if (!car) return;
  lostTime_ = 0;
  stillTime_ = 0;
  markProgress_ = progressDistance_;
  const engine::Vector3 off = Owner().Position() - progressPoint_.Position;
  car->ResetVehicle();
  const engine::Vector3 along = progressPoint_.Direction;
  if (along.x == 0 && along.z == 0) return;  // no path to go back to
  // On the road, upright where it stands is enough: the next reverse gets it away from the wall.
  if (!ontoPath && off.x * off.x + off.z * off.z <= kOffPathDistance * kOffPathDistance) return;
  constexpr float kLift = 0.5f;  // dropped onto its wheels, clear of kerbs
  const engine::Vector3 position = progressPoint_.Position + engine::Vector3::Up() * kLift;
  const float heading = std::atan2(along.x, along.z) * 57.2957795f;
  const engine::Quaternion facing = engine::Quaternion::AngleAxis(heading, engine::Vector3::Up());
  if (engine::RigidBody* rb = car->RB()) {
    rb->SetPosition(position);
    rb->SetRotation(facing);
  } else {
    car->Owner().SetPositionAndRotation(position, facing);
  }
}

void PositioningAIControl::LookAhead(Zavrin::AIPath& path, float speed, RoutePoint& target,
                                     RoutePoint& turn) const {
  target =
      path.GetRoutePoint(ProgressDistance() + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * speed);
  turn =
      path.GetRoutePoint(ProgressDistance() + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * speed);
}

}  // namespace Zavrin
