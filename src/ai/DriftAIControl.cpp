/*
 * Drives a car along its path and casts a timed ray ahead to find a car to slow down for. Each
 * physics step checks for the path's end, moves the driver's place on the path, then either backs
 * off or drives forward and probes. ForwardMove therefore works with the SpeedLimit of the same
 * step but with what an earlier step's probe left in AheadRB.
 */
#include "ai/DriftAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/DriftAIConfigAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Debug.h"

namespace Zavrin {

void DriftAIControl::OnStart() {
  if (!StartPositioning()) return;
  // Read only after StartPositioning, which may have taken AIConfigAsset from the path. An asset
  // of another type gives the default drift settings.
  const auto* asset = dynamic_cast<const DriftAIConfigAsset*>(AIConfigAsset.Get());
  DriftAIConfig = asset ? asset->DriftAIConfig : Zavrin::DriftAIConfig{};
  StartHits();
}

void DriftAIControl::StartHits() {
  // Just outside the car's own detection box.
  StartPointDistance = Car()->Size() * 0.5f + 0.5f;
}

void DriftAIControl::PerPhysicsStep() {
  // Before the end this call also lets go of the hand brake, so ForwardMove has to ask for it
  // again each step.
  if (StopAtTheEnd()) return;
  PositioningAIControl::PerPhysicsStep();
  if (Reverse) {
    ReversePhase();
    return;
  }
  ForwardMove();
  UpdateMainHit();
}

void DriftAIControl::ForwardMove() {
  Zavrin::AIPath* path = AIPath.Get();
  CarController* car = Car();
  if (!path || !car) return;
  const float speed = car->CurrentSpeed();
  LookAhead(*path, speed, TargetPoint, TurnPredictionPoint);
  TargetPointResult = (TargetPoint.Position + TurnPredictionPoint.Position) * 0.5f;

  const float alpha = LookAngle(TargetPointResult);
  const float a = std::fabs(alpha);
  float s = SpeedFromLookAngle(a, MaxSpeed());
  if (const engine::RigidBody* ahead = AheadRB.Get()) {
    const float v = ahead->Velocity().Magnitude();
    // Blends from the other car's speed at no distance to the driver's own at ObstacleHitDistance.
    // With s 30, v 10 and a gap of 7.5 m out of 15, k is 0.5 and s becomes 20. The min keeps a
    // faster car from raising s.
    const float k = std::clamp(DistanceToAheadRB / ObstacleHitDistance(), 0.0f, 1.0f);
    s = std::min(s, v + (s - v) * k);
  }
  s = std::min(s, SpeedLimit);
  // The relative speed error serves as the pedal: at 20 m/s with a target of 15 it is -0.25, a
  // quarter brake. A standing car gets full throttle, which also avoids dividing by zero.
  float c = speed > 0 ? s / speed - 1 : 1.0f;

  // Too fast into a sharp bend and not sliding yet: lift off and let the hand brake swing the tail
  // out instead of braking.
  if (a > LookAngleSppedFactor() && car->VelocityAngle() < 15) {
    SetHandBrake(c < -0.1f);
    c = std::clamp(c, 0.0f, 1.0f);
  } else {
    SetHandBrake(false);
    c = std::clamp(c, -1.0f, 1.0f);
  }
  SetAcceleration(std::max(c, 0.0f));
  SetBrakeReverse(std::max(-c, 0.0f));

  const float maxSteer = car->Steer.MaxSteerAngle;
  SetHorizontal(maxSteer > 0 ? std::clamp(alpha / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f) : 0.0f);

  CheckStuck(1);
}

void DriftAIControl::UpdateMainHit() {
  const double now = engine::Time::GameTime();
  if (now - LastMainHitTime < HitDellayTime()) return;
  // Cleared before the cast, so a miss leaves no car to follow. Between casts the distance stays
  // as last measured, while ForwardMove reads the other car's velocity afresh.
  AheadRB = nullptr;
  LastMainHitTime = now;
  DistanceToAheadRB = std::numeric_limits<float>::max();
  const CarController* car = Car();
  const engine::RigidBody* rb = car ? car->RB() : nullptr;
  const AIProbe probe = MainProbe();
  MainHit = engine::RaycastHit{};
  engine::PhysicsWorld* world = engine::PhysicsWorld::Find(GetScene());
  if (!world || probe.length == 0 ||
      !world->Raycast(probe.origin, probe.direction, MainHit, probe.length, AiDetectionMask().value,
                      engine::QueryTriggerInteraction::Collide, rb)) {
    MainHit = engine::RaycastHit{};
    return;
  }
  DistanceToAheadRB = MainHit.distance;
  AheadRB = MainHit.rigidbody;
}

AIProbe DriftAIControl::MainProbe() const {
  const CarController* car = Car();
  const engine::SceneObject& self = Owner();
  const engine::RigidBody* rb = car ? car->RB() : nullptr;
  const engine::Vector3 velocity = rb ? rb->Velocity() : engine::Vector3::Zero();
  const engine::Vector3 travel =
      velocity.Magnitude() > 1e-5f ? velocity.Normalized() : engine::Vector3::Zero();
  // Half way between the heading and the direction of travel, left unnormalised: the ray starts
  // nearer the car when the two part.
  const engine::Vector3 dir = (self.Forward() + travel) * 0.5f;
  const engine::Vector3 origin = self.TransformPoint({0, HitPointHeight(), 0}) + dir * StartPointDistance;
  // Sliding straight backwards leaves no direction to normalise; the zero length makes
  // UpdateMainHit skip the cast.
  if (dir.SqrMagnitude() < 1e-12f) return {origin, engine::Vector3::Zero(), 0};
  return {origin, dir.Normalized(), ObstacleHitDistance()};
}

void DriftAIControl::DrawDebug() const {
  const AIProbe probe = MainProbe();
  engine::Debug::DrawLine(probe.origin, probe.End(),
                          MainHit.collider ? engine::Color::Red() : engine::Color::Green());
  const engine::Vector3 up{0, 2, 0};
  engine::Debug::DrawLine(Owner().Position(), TargetPointResult, engine::Color::Yellow());
  engine::Debug::DrawLine(TargetPointResult, TargetPointResult + up, engine::Color::Yellow());
  engine::Debug::DrawLine(TargetPoint.Position, TargetPoint.Position + up, engine::Color::Cyan());
  engine::Debug::DrawLine(TurnPredictionPoint.Position, TurnPredictionPoint.Position + up,
                          engine::Color::Magenta());
}

}  // namespace Zavrin
