#pragma once
#include "engine/core/LayerMask.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// The pursuit driver's own settings: how it notices its target.
struct PursuitAIConfig {
  static constexpr const char* kTypeName = "PursuitAIConfig";

  // What the line of sight can hit; it must include the target's colliders. Layers 0, 8, 10, 11, 12,
  // 13, 15 and 17: buildings, vehicles, roads, terrain, characters and three spare ones.
  engine::LayerMask ObstacleHitMask{179457u};
  float HitPointHeight = 0.5f;              // metres added to the line-of-sight origin
  float VisibilityArea = 150;               // metres: length of the line of sight
  float VisibilityAreaIgnoreObstacle = 30;  // metres: noticed this close without a line of sight
  float HitDellayTime = 5;                  // seconds between line-of-sight checks

  static void Describe(engine::TypeBuilder<PursuitAIConfig>& t) {
    t.Field("ObstacleHitMask", &PursuitAIConfig::ObstacleHitMask)
        .Field("HitPointHeight", &PursuitAIConfig::HitPointHeight)
        .Field("VisibilityArea", &PursuitAIConfig::VisibilityArea)
        .Field("VisibilityAreaIgnoreObstacle", &PursuitAIConfig::VisibilityAreaIgnoreObstacle)
        .Field("HitDellayTime", &PursuitAIConfig::HitDellayTime);
  }
};

}  // namespace Zavrin
