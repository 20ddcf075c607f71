/*
 * Keeps a car parked until its target is noticed, then steers and sets speed from points predicted
 * along the target's velocity. Each step drives first and looks afterwards, so a target noticed in
 * one step is chased from the next. InPursuit links the two halves: UpdateHit sets it, ForwardMove
 * acts on it, and nothing here clears it again.
 */
#include "ai/PursuitAIControl.h"

#include "ai/PursuitAIConfigAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Debug.h"

namespace Zavrin {

void PursuitAIControl::OnStart() {
  if (!StartBase()) return;
  if (!TargetRB && TargetSpawnPoint) {
    // The spawned car is there by now: cars are made as the scene is created, before anything starts.
    if (VehicleController* v = TargetSpawnPoint->GetComponentInChildren<VehicleController>())
      TargetRB = v->GetComponent<engine::RigidBody>();
  }
  if (!TargetRB) {
    StandStill("PursuitAIControl has no TargetRB to chase");
    return;
  }
  // A missing asset, or one without pursuit settings, gives the defaults. The two distances below
  // are derived from this record and must be worked out after it.
  const auto* asset = dynamic_cast<const PursuitAIConfigAsset*>(AIConfigAsset.Get());
  PursuitAIConfig = asset ? asset->PursuitAIConfig : Zavrin::PursuitAIConfig{};
  VisibilityAreaIgnoreObstacleSqr = VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
  StartHitPointDistance = Car()->Size() * 0.5f + 0.1f;
  Park();
}

void PursuitAIControl::Park() {
  ReleaseControls();
  SetHandBrake(true);
}

void PursuitAIControl::PerPhysicsStep() {
  if (!TargetRB) {
    // The target was destroyed mid-chase: nothing left to chase.
    StandStill("PursuitAIControl lost its TargetRB");
    return;
  }
  // Backing off skips both driving and looking, so the reverse phase keeps the controls to itself.
  if (Reverse) {
    ReversePhase();
    return;
  }
  ForwardMove();
  UpdateHit();
}

void PursuitAIControl::ForwardMove() {
  if (!InPursuit) {
    Park();
    return;
  }
  SetHandBrake(false);
  const engine::RigidBody* target = TargetRB.Get();
  const engine::Vector3 p = target->Position();
  const engine::Vector3 v = target->Velocity();
  // The four distances of the shared config read here as seconds of the target's travel.
  TargetPoint = p + v * (OffsetToTargetPoint() + SpeedFactorToTargetPoint());
  // With the target at 20 m/s and the two settings adding up to 0.5, the point lies 10 m ahead of
  // it. A standing target is aimed at directly.
  TurnPredictionPoint = p + v * (OffsetTurnPrediction() + SpeedFactorToTurnPrediction());

  float s = SpeedFromLookAngle(LookAngle(TurnPredictionPoint), MaxSpeed());
  // Turning back towards a point behind goes slowly.
  if (Owner().InverseTransformPoint(TargetPoint).z < 0) s = MinSpeed();
  SetPedalsForSpeed(s);
  SteerTowards(TargetPoint);
  // Must come after the pedals are set: Vertical() is their sum, so the reverse phase presses as
  // hard as this step did.
  CheckStuck(Vertical());
}

void PursuitAIControl::UpdateHit() {
  if (InPursuit) return;
  const engine::RigidBody* target = TargetRB.Get();
  const engine::Vector3 toTarget = target->Position() - Owner().Position();
  // Tested every step, ahead of the timer, and in any direction: with the default 30 m the limit
  // is 900, so a target 20 m behind (400) is noticed at once.
  if (toTarget.SqrMagnitude() <= VisibilityAreaIgnoreObstacleSqr) {
    InPursuit = true;
    return;
  }
  const double now = engine::Time::GameTime();
  // LastHitTime starts at 0, so the first sight check waits until game time reaches HitDellayTime.
  if (now - LastHitTime < HitDellayTime()) return;
  LastHitTime = now;
  const AIProbe probe = SightProbe();
  Hit = engine::RaycastHit{};
  engine::PhysicsWorld* world = engine::PhysicsWorld::Find(GetScene());
  const CarController* car = Car();
  if (!world || probe.length == 0 ||
      !world->Raycast(probe.origin, probe.direction, Hit, probe.length, ObstacleHitMask().value,
                      engine::QueryTriggerInteraction::Ignore, car ? car->RB() : nullptr)) {
    Hit = engine::RaycastHit{};
    return;
  }
  // Seen only in front, and only when the first thing the ray meets is the target itself.
  InPursuit = engine::Vector3::Dot(probe.direction, Owner().Forward()) > 0 && Hit.rigidbody.Get() == target;
}

AIProbe PursuitAIControl::SightProbe() const {
  const engine::Vector3 self = Owner().Position();
  const engine::RigidBody* target = TargetRB.Get();
  // DrawDebug can ask for the ray without the target check that PerPhysicsStep makes, so a lost
  // target has to be handled here.
  if (!target) return {self, engine::Vector3::Zero(), 0};
  const engine::Vector3 toTarget = target->Position() - self;
  const float distance = toTarget.Magnitude();
  if (distance < 1e-5f) return {self, engine::Vector3::Zero(), 0};
  const engine::Vector3 dir = toTarget / distance;
  // Only the origin is raised, not the direction, so the ray runs parallel to the line between the
  // two positions. Its length counts from this shifted start, not from the car's centre.
  return {self + dir * StartHitPointDistance + engine::Vector3{0, HitPointHeight(), 0}, dir,
          VisibilityArea()};
}

void PursuitAIControl::DrawDebug() const {
  if (!InPursuit) {
    const AIProbe probe = SightProbe();
    engine::Debug::DrawLine(probe.origin, probe.End(), engine::Color::Gray());
    return;
  }
  const engine::Vector3 up{0, 2, 0};
  engine::Debug::DrawLine(Owner().Position(), TargetPoint, engine::Color::Yellow());
  engine::Debug::DrawLine(TargetPoint, TargetPoint + up, engine::Color::Yellow());
  engine::Debug::DrawLine(TurnPredictionPoint, TurnPredictionPoint + up, engine::Color::Magenta());
}

}  // namespace Zavrin
