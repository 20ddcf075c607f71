#pragma once
#include <limits>

#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"

namespace Zavrin {

// A hit effect for hits on some layers within a band of strength.
struct CollissionParticles {
  static constexpr const char* kTypeName = "CollissionParticles";

  engine::Ref<engine::ParticleSystem> Particles;
  engine::LayerMask CollisionLayer;
  float MinMagnitudeCollision = 0;                                       // inclusive, m/s
  float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();  // exclusive

  static void Describe(engine::TypeBuilder<CollissionParticles>& t) {
    t.Field("Particles", &CollissionParticles::Particles)
        .Field("CollisionLayer", &CollissionParticles::CollisionLayer)
        .Field("MinMagnitudeCollision", &CollissionParticles::MinMagnitudeCollision)
        .Field("MaxMagnitudeCollision", &CollissionParticles::MaxMagnitudeCollision);
  }
};

}  // namespace Zavrin
