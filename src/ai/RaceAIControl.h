#pragma once
#include <array>

#include "ai/AIProbe.h"
#include "ai/PositioningAIControl.h"
#include "ai/RaceAIConfig.h"
#include "ai/RoutePoint.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

// The computer racer. It aims a little ahead of its place on the path, slows for the bends it sees
// coming, matches a slower car ahead as far as its aggressiveness lets it, and overtakes by shifting
// its line sideways within the room the waypoints allow. It sees other cars only through their
// detection boxes, with three rays fanning forward from its nose and two along its flanks.
class RaceAIControl : public PositioningAIControl {
 public:
  Zavrin::RaceAIConfig RaceAIConfig;  // taken at start

  float TargetDist = 0;                    // offered for others to read; the driver does not use it
  RoutePoint TargetPoint;                  // the aim point on the path
  RoutePoint TurnPredictionPoint;          // where bends are seen coming
  float CurrentHorizontalOffset = 0;       // metres the line is shifted, positive to the right
  engine::Vector3 HorizontalOffset;        // that shift in world space
  engine::Ref<engine::RigidBody> AheadRB;  // nearest vehicle the front rays saw
  float DistanceToAheadCollider = 0;
  std::array<engine::RaycastHit, 3> MainHits;          // front rays: left, right, centre
  std::array<engine::RaycastHit, 2> AdditionalHits;    // flank rays: left, right
  std::array<engine::Vector3, 3> MainHitPoints;        // front ray origins, car-local
  std::array<engine::Vector3, 2> AdditionalHitPoints;  // flank ray origins, car-local
  double LastMainHitsTime = 0;
  double LastAdditionalHitsTime = 0;

  float Aggressiveness() const { return RaceAIConfig.Aggressiveness; }
  float ObstacleHitDistance() const { return RaceAIConfig.ObstacleHitDistance; }
  float HitPointHeight() const { return RaceAIConfig.HitPointHeight; }
  float ChangeHorizontalOffsetSpeed() const { return RaceAIConfig.ChangeHorizontalOffsetSpeed; }
  float OffsetForMainHitPoints() const { return RaceAIConfig.OffsetForMainHitPoints; }
  float OffsetForMainHitDirections() const { return RaceAIConfig.OffsetForMainHitDirections; }
  float OffsetForAdditionalHitPoints() const { return RaceAIConfig.OffsetForAdditionalHitPoints; }
  float MainHitDellayTime() const { return RaceAIConfig.MainHitDellayTime; }
  float AdditionalHitDellayTime() const { return RaceAIConfig.AdditionalHitDellayTime; }

  void OnStart() override;
  void PerPhysicsStep() override;

  // One driving decision from the latest probes: aim, speed, line and steering, then the stuck test.
  void ForwardMove();
  // The sideways shift the probes ask for, from where the line is now.
  float DesiredHorizontalOffset() const;
  void UpdateMainHits();
  void UpdateAdditionalHits();
  // The rays as they are cast from where the car is now: front i (left, right, centre), flank i
  // (left, right).
  AIProbe MainProbe(int i) const;
  AIProbe AdditionalProbe(int i) const;
  // The five rays (red where the last probe struck a car, green where clear), the steering aim and
  // posts at the aim and turn-prediction points.
  void DrawDebug() const override;

  static void Describe(engine::TypeBuilder<RaceAIControl>&) {}

 private:
  void StartHits();
};

}  // namespace Zavrin
