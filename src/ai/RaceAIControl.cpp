/*
 * Drives a racing car along a path by what its rays see. Each forward step first sets pedals,
 * sideways line and steering from the stored hits and only then refreshes them, so a decision
 * rests on what an earlier step saw. OnStart must run first: it copies the settings and places the
 * ray origins that the probes start from. MainHits and AheadRB shape speed and line, while
 * AdditionalHits decide when the car may return to the racing line.
 */
#include "ai/RaceAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/RaceAIConfigAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Debug.h"

namespace Zavrin {

namespace {
// A hit counts by its collider alone, so a freshly reset RaycastHit reads as clear.
bool Struck(const engine::RaycastHit& hit) { return static_cast<bool>(hit.collider); }
}  // namespace

void RaceAIControl::OnStart() {
  if (!StartPositioning()) return;
  // A missing asset, or one of another type, makes the cast null and the car drives on default
  // settings. They must be in place before StartHits, which takes its offsets and height from
  // them.
  const auto* asset = dynamic_cast<const RaceAIConfigAsset*>(AIConfigAsset.Get());
  RaceAIConfig = asset ? asset->RaceAIConfig : Zavrin::RaceAIConfig{};
  StartHits();
}

void RaceAIControl::StartHits() {
  const engine::Bounds& bounds = Car()->Bounds();
  const float ex = bounds.extents.x, ez = bounds.extents.z, cx = bounds.center.x;
  const float h = HitPointHeight();
  // With ex 0.9, ez 2 and an offset of 0.1, the outer rays start at x -1 and 1, z 2, and the
  // centre one at z 3.
  MainHitPoints[0] = {-(ex + OffsetForMainHitPoints()), h, ez};
  MainHitPoints[1] = {ex + OffsetForMainHitPoints(), h, ez};
  MainHitPoints[2] = {cx, h, ez + 1};
  AdditionalHitPoints[0] = {-(ex + OffsetForAdditionalHitPoints()), h, -ez};
  AdditionalHitPoints[1] = {ex + OffsetForAdditionalHitPoints(), h, -ez};
}

void RaceAIControl::PerPhysicsStep() {
  if (StopAtTheEnd()) return;
  PositioningAIControl::PerPhysicsStep();
  // Reversing skips the probes below as well, so the stored hits age until the car drives forward
  // again.
  if (Reverse) {
    ReversePhase();
    return;
  }
  ForwardMove();
  UpdateMainHits();
  UpdateAdditionalHits();
}

void RaceAIControl::ForwardMove() {
  Zavrin::AIPath* path = AIPath.Get();
  CarController* car = Car();
  if (!path || !car) return;
  const float speed = car->CurrentSpeed();
  LookAhead(*path, speed, TargetPoint, TurnPredictionPoint);

  float s = SpeedFromLookAngle(LookAngle(TurnPredictionPoint.Position), SpeedLimit);
  if (const engine::RigidBody* ahead = AheadRB.Get()) {
    // Right behind it the driver takes a blend of that car's speed and its own; further off it
    // recovers its own speed over the ray's length.
    const float v = ahead->Velocity().Magnitude();
    // Say s is 30, the car ahead does 20 and aggressiveness is 0.5: p is 25. At distance 12 with a
    // ray length of 20, k is 0.5 and the result 27.5; at distance 2 or less it is p itself. When
    // the car ahead is faster, p is not below s and the minimum keeps s.
    const float p = v + (s - v) * std::clamp(Aggressiveness(), 0.0f, 1.0f);
    const float k = std::clamp((DistanceToAheadCollider - 2) / ObstacleHitDistance(), 0.0f, 1.0f);
    s = std::min(s, p + (s - p) * k);
  }
  SetPedalsForSpeed(std::min(SpeedLimit, s));

  const float right = TargetPoint.OvertakeZoneRight, left = TargetPoint.OvertakeZoneLeft;
  const float d = DesiredHorizontalOffset();
  // The nearer the car ahead, the faster the line shifts: at distance 5 of 20, e is 0.75, so a
  // change speed of 2 and a step of 0.02 s allow 0.03. With nobody ahead it drifts at a fifth of
  // full speed.
  const float e = AheadRB ? 1 - DistanceToAheadCollider / ObstacleHitDistance() : 0.2f;
  const float most = e * engine::Time::FixedDeltaTime() * ChangeHorizontalOffsetSpeed();
  const float gap = d - CurrentHorizontalOffset;
  CurrentHorizontalOffset = std::fabs(gap) <= most ? d : CurrentHorizontalOffset + std::copysign(most, gap);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  CurrentHorizontalOffset = std::clamp(CurrentHorizontalOffset, -left, std::max(-left, right));

  const engine::Vector3 direction = TargetPoint.Direction.Normalized();
  // With forward +z and up +y the cross product points to -x, so the minus sign makes a positive
  // offset go right.
  HorizontalOffset = engine::Vector3::Cross(direction, Owner().Up()) * -CurrentHorizontalOffset;
  SteerTowards(TargetPoint.Position + HorizontalOffset);

  CheckStuck(Vertical());
}

float RaceAIControl::DesiredHorizontalOffset() const {
  const float right = TargetPoint.OvertakeZoneRight, left = TargetPoint.OvertakeZoneLeft;
  const bool l = Struck(MainHits[0]), r = Struck(MainHits[1]), c = Struck(MainHits[2]);
  // Blocked on both sides, the car moves away from the nearer hit, or to the left when
  // OffsetToTargetPoint() is zero.
  if (l && r) {
    if (OffsetToTargetPoint() != 0) return MainHits[0].distance < MainHits[1].distance ? right : -left;
    return -left;
  }
  if (l) return right;
  if (r) return -left;
  // Keep passing on the side already taken.
  if (c) return CurrentHorizontalOffset > 0 ? right : -left;
  // Back to the racing line once the car passed is no longer alongside.
  if (CurrentHorizontalOffset > 0 && !Struck(AdditionalHits[0])) return 0;
  // A car passed on the left now lies to the right, so the right flank ray decides here.
  if (CurrentHorizontalOffset < 0 && !Struck(AdditionalHits[1])) return 0;
  return CurrentHorizontalOffset;
}

void RaceAIControl::UpdateMainHits() {
  const double now = engine::Time::GameTime();
  if (now - LastMainHitsTime < MainHitDellayTime()) return;
  // Cleared only when a new probe is due; between probes the driver keeps acting on the last car
  // seen.
  AheadRB = nullptr;
  LastMainHitsTime = now;
  DistanceToAheadCollider = std::numeric_limits<float>::max();
  engine::PhysicsWorld* world = engine::PhysicsWorld::Find(GetScene());
  for (int i = 0; i < 3; ++i) {
    const AIProbe probe = MainProbe(i);
    engine::RaycastHit& hit = MainHits[i];
    hit = engine::RaycastHit{};
    if (!world || !world->Raycast(probe.origin, probe.direction, hit, probe.length, AiDetectionMask().value,
                                  engine::QueryTriggerInteraction::Collide, Car()->RB())) {
      // Reset again after a miss, so that Struck stays false whatever the query left in the hit.
      hit = engine::RaycastHit{};
      continue;
    }
    // The nearest hit of the three wins. One without a rigid body still shapes the line through
    // MainHits, but leaves AheadRB null, so no speed is matched to it.
    if (hit.distance < DistanceToAheadCollider) {
      DistanceToAheadCollider = hit.distance;
      AheadRB = hit.rigidbody;
    }
  }
}

void RaceAIControl::UpdateAdditionalHits() {
  const double now = engine::Time::GameTime();
  if (now - LastAdditionalHitsTime < AdditionalHitDellayTime()) return;
  LastAdditionalHitsTime = now;
  engine::PhysicsWorld* world = engine::PhysicsWorld::Find(GetScene());
  for (int i = 0; i < 2; ++i) {
    const AIProbe probe = AdditionalProbe(i);
    engine::RaycastHit& hit = AdditionalHits[i];
    hit = engine::RaycastHit{};
    if (!world || !world->Raycast(probe.origin, probe.direction, hit, probe.length, AiDetectionMask().value,
                                  engine::QueryTriggerInteraction::Collide, Car()->RB())) {
      hit = engine::RaycastHit{};
    }
  }
}

AIProbe RaceAIControl::MainProbe(int i) const {
  // The outer rays lean inwards; the centre one looks straight ahead, half as far.
  const engine::SceneObject& self = Owner();
  // The sideways part is the origin's x, reversed and scaled. With a factor of 1 the rays from x
  // -1 and 1 meet on the centre line at ObstacleHitDistance ahead; a smaller factor keeps them
  // apart there.
  const engine::Vector3 local =
      engine::Vector3{-MainHitPoints[i].x * OffsetForMainHitDirections(), 0, ObstacleHitDistance()}
          .Normalized();
  return {self.TransformPoint(MainHitPoints[i]), self.TransformDirection(local),
          i < 2 ? ObstacleHitDistance() : ObstacleHitDistance() * 0.5f};
}

AIProbe RaceAIControl::AdditionalProbe(int i) const {
  // Along the flanks from the rear corners: past the front by the ray's length.
  const engine::SceneObject& self = Owner();
  // The ray first has to run the car's own length: with extents.z 2 and a hit distance of 20 it is
  // 24 long.
  const float along = Car() ? 2 * Car()->Bounds().extents.z : 0.0f;
  return {self.TransformPoint(AdditionalHitPoints[i]), self.Forward(), ObstacleHitDistance() + along};
}

void RaceAIControl::DrawDebug() const {
  // The lines follow the car's present place but take their colour from the last stored hit, so
  // the colour can lag by the probe delay.
  auto ray = [](const AIProbe& probe, const engine::RaycastHit& hit) {
    engine::Debug::DrawLine(probe.origin, probe.End(),
                            Struck(hit) ? engine::Color::Red() : engine::Color::Green());
  };
  for (int i = 0; i < 3; ++i) ray(MainProbe(i), MainHits[i]);
  for (int i = 0; i < 2; ++i) ray(AdditionalProbe(i), AdditionalHits[i]);
  const engine::Vector3 up{0, 2, 0};
  const engine::Vector3 aim = TargetPoint.Position + HorizontalOffset;
  engine::Debug::DrawLine(Owner().Position(), aim, engine::Color::Yellow());
  engine::Debug::DrawLine(aim, aim + up, engine::Color::Yellow());
  engine::Debug::DrawLine(TargetPoint.Position, TargetPoint.Position + up, engine::Color::Cyan());
  engine::Debug::DrawLine(TurnPredictionPoint.Position, TurnPredictionPoint.Position + up,
                          engine::Color::Magenta());
}

}  // namespace Zavrin
