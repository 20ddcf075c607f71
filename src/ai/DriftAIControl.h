#pragma once
#include "ai/AIProbe.h"
#include "ai/DriftAIConfig.h"
#include "ai/PositioningAIControl.h"
#include "ai/RoutePoint.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

// A computer driver that slides through the bends of its path: it aims between a near and a far
// point, drives at the speed the coming bend allows, and throws the car into a drift with the hand
// brake where a bend is sharper than its look-angle limit and the car is not sliding yet.
class DriftAIControl : public PositioningAIControl {
 public:
  Zavrin::DriftAIConfig DriftAIConfig;  // taken at start

  engine::Vector3 TargetPointResult;  // the point it steers at
  RoutePoint TargetPoint;             // near aim point
  RoutePoint TurnPredictionPoint;     // far aim point
  engine::Ref<engine::RigidBody> AheadRB;
  float DistanceToAheadRB = 0;
  engine::RaycastHit MainHit;
  double LastMainHitTime = 0;
  float StartPointDistance = 0;  // metres in front of the car's centre the ray starts

  float ObstacleHitDistance() const { return DriftAIConfig.ObstacleHitDistance; }
  float HitPointHeight() const { return DriftAIConfig.HitPointHeight; }
  float HitDellayTime() const { return DriftAIConfig.HitDellayTime; }

  void OnStart() override;
  void PerPhysicsStep() override;

  void ForwardMove();
  void UpdateMainHit();
  // The look-ahead ray as it is cast from where the car is and how it moves now; zero length when
  // heading and travel cancel out.
  AIProbe MainProbe() const;
  // The ray (red where the last probe struck a car), the steering aim and posts at the near and far
  // aim points.
  void DrawDebug() const override;

  static void Describe(engine::TypeBuilder<DriftAIControl>&) {}

 private:
  void StartHits();
};

}  // namespace Zavrin
