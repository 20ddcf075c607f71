#pragma once
// Whether a query (ray or shape cast) reports trigger colliders.
namespace engine {

enum class QueryTriggerInteraction {
  UseGlobal,  // what PhysicsSettings::queriesHitTriggers says
  Ignore,
  Collide,
};

}  // namespace engine
