#pragma once
#include "ai/AIProbe.h"
#include "ai/BaseAIControl.h"
#include "ai/PursuitAIConfig.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

// A computer driver that chases one vehicle instead of following a path. It waits parked until it
// notices the target (close by, or in sight in front of it with nothing in between), then chases it
// for good, aiming at where the target will be a moment later.
class PursuitAIControl : public BaseAIControl {
 public:
  engine::Ref<engine::RigidBody> TargetRB;  // the vehicle to chase (required)
  // When TargetRB is empty: the start point the target is created under as the scene loads (the
  // player's chosen car); the vehicle below it is taken at start.
  engine::Ref<engine::SceneObject> TargetSpawnPoint;
  Zavrin::PursuitAIConfig PursuitAIConfig;  // taken at start

  engine::Vector3 TargetPoint;          // where it steers
  engine::Vector3 TurnPredictionPoint;  // what sets its speed
  float VisibilityAreaIgnoreObstacleSqr = 0;
  double LastHitTime = 0;
  float StartHitPointDistance = 0;  // metres from the car's centre the line of sight starts
  engine::RaycastHit Hit;
  bool InPursuit = false;

  engine::LayerMask ObstacleHitMask() const { return PursuitAIConfig.ObstacleHitMask; }
  float HitPointHeight() const { return PursuitAIConfig.HitPointHeight; }
  float VisibilityArea() const { return PursuitAIConfig.VisibilityArea; }
  float VisibilityAreaIgnoreObstacle() const { return PursuitAIConfig.VisibilityAreaIgnoreObstacle; }
  float HitDellayTime() const { return PursuitAIConfig.HitDellayTime; }

  void OnStart() override;
  void PerPhysicsStep() override;

  void ForwardMove();
  void UpdateHit();
  // The line of sight to the target as it is cast from here now; zero length when there is no
  // target or it is right here.
  AIProbe SightProbe() const;
  // Waiting: the line of sight (grey). In pursuit: the steering aim at the target's predicted place
  // and a post at the point that sets the speed.
  void DrawDebug() const override;

  static void Describe(engine::TypeBuilder<PursuitAIControl>& t) {
    t.Field("TargetRB", &PursuitAIControl::TargetRB)
        .Field("TargetSpawnPoint", &PursuitAIControl::TargetSpawnPoint);
  }

 private:
  void Park();
};

}  // namespace Zavrin
