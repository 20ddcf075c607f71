#pragma once
#include <utility>
#include <vector>

#include "effects/CollissionParticles.h"
#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

// The dust, gravel and smoke a vehicle's wheels throw up by surface, the skid marks they leave while
// slipping and the sparks of its hits. Everything it shows lives under the shared "Effects Holder",
// in this vehicle's "Effects for <name>".
class VehicleVFX : public engine::Component {
 public:
  static constexpr float OffsetHitHeightForTrail = 0.05f;  // a mark is drawn this far above the tyre's bottom

  float MinTimeBetweenCollisions = 0.1f;  // s between two hit effects
  engine::Ref<engine::ParticleSystem> DefaultCollisionParticles;
  std::vector<CollissionParticles> CollisionParticlesList;
  engine::Ref<engine::TrailRenderer> TrailRef;  // the skid mark template, kept switched off
  // The most marks this vehicle keeps: past it a new skid takes over the oldest fading mark, so a
  // crowd of sliding cars neither grows the pool without end nor loses its newest marks.
  int MaxTrails = 24;

  VehicleController* Vehicle() const { return vehicle_.Get(); }
  // The mark each wheel is drawing now (empty when it is not skidding), in the vehicle's wheel order.
  const std::vector<std::pair<engine::Ref<Wheel>, engine::Ref<engine::TrailRenderer>>>& ActiveTrails() const {
    return activeTrails_;
  }
  const std::vector<engine::Ref<engine::TrailRenderer>>& FreeTrails() const { return freeTrails_; }
  int TrailCount() const { return trailCount_; }  // every mark this vehicle made
  int FadingTrailCount() const { return static_cast<int>(fading_.size()); }
  engine::SceneObject* ParentForEffects() const { return parentForEffects_.Get(); }
  double LastCollisionTime() const { return lastCollisionTime_; }
  static engine::SceneObject* EffectsHolder();

  void OnCreate() override;
  void PerFrame() override;
  void OnDestroy() override;

  void UpdateTrail(Wheel& wheel, bool hasSlip);
  engine::TrailRenderer* GetTrail(const engine::Vector3& startPos);
  void SetTrailAsFree(engine::TrailRenderer* trail);
  void ResetAllTrails();
  void CollisionStay(VehicleController* vehicle, const engine::Collision& collision);
  void PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision);
  engine::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude);
  // Leaves the mark where it was laid; it fades over its lifetime and then returns to the pool.
  void WaitVisibleTrail(engine::TrailRenderer* trail);

  static void Describe(engine::TypeBuilder<VehicleVFX>& t) {
    t.Field("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions)
        .Field("DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles)
        .Field("CollisionParticlesList", &VehicleVFX::CollisionParticlesList)
        .Field("TrailRef", &VehicleVFX::TrailRef)
        .Field("MaxTrails", &VehicleVFX::MaxTrails);
  }

 protected:
  // False when set-up failed and the component switched itself off.
  bool SetUp();
  void UpdateVehicleEffects();
  // The instance of a surface's particle template under this vehicle's effects, made on first use;
  // null when the template holds no particle system.
  engine::ParticleSystem* SurfaceParticles(const engine::Template& particles);

 private:
  struct FadingTrail {
    engine::Ref<engine::TrailRenderer> trail;
    double freeAt;  // game time
  };
  struct SurfaceSystem {
    const engine::Template* particles;
    engine::Ref<engine::ParticleSystem> system;
  };

  void FreeFadedTrails();
  void ReturnToPool(engine::TrailRenderer& trail);
  engine::TrailRenderer* TakeOldestFading();
  void PlayWithChildren(engine::ParticleSystem& system);

  engine::Ref<VehicleController> vehicle_;
  std::vector<std::pair<engine::Ref<Wheel>, engine::Ref<engine::TrailRenderer>>> activeTrails_;
  std::vector<engine::Ref<engine::TrailRenderer>> freeTrails_;
  std::vector<FadingTrail> fading_;  // oldest first
  std::vector<SurfaceSystem> surfaceSystems_;
  std::vector<engine::ParticleSystem*> playScratch_;
  engine::Ref<engine::SceneObject> parentForEffects_;
  double lastCollisionTime_ = 0;
  int trailCount_ = 0;
  bool poolFullLogged_ = false;
};

}  // namespace Zavrin
