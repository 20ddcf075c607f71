#pragma once
#include <vector>

#include "effects/VehicleVFX.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "vehicles/CarController.h"

namespace Zavrin {

// A car's effects on top of the wheels' and the hits': exhaust while the engine pulls and at
// start-up, backfire and boost flames, and smoke from a damaged engine.
class CarVFX : public VehicleVFX {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> ExhaustParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BackFireParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BoostParticles;
  engine::Ref<engine::ParticleSystem> EngineHealth75Particles;  // light smoke, health in (50 %, 75 %]
  engine::Ref<engine::ParticleSystem> EngineHealth50Particles;  // health at most 50 %
  engine::Ref<engine::ParticleSystem> EngineHealth25Particles;  // added at most 25 %

  CarController* Car() const { return car_.Get(); }

  void OnCreate() override;
  void PerFrame() override;
  void OnDestroy() override;

  void OnChangeHealthEngine(float changeValue);
  void OnBackFire();
  void OnStartEngine(float startEngineDellay);

  static void Describe(engine::TypeBuilder<CarVFX>& t) {
    t.Field("ExhaustParticles", &CarVFX::ExhaustParticles)
        .Field("BackFireParticles", &CarVFX::BackFireParticles)
        .Field("BoostParticles", &CarVFX::BoostParticles)
        .Field("EngineHealth75Particles", &CarVFX::EngineHealth75Particles)
        .Field("EngineHealth50Particles", &CarVFX::EngineHealth50Particles)
        .Field("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
  }

 private:
  static void EmitOne(std::vector<engine::Ref<engine::ParticleSystem>>& systems);
  engine::Task StartEngineExhaust(float delay);

  engine::Ref<CarController> car_;
  engine::TaskHandle exhaustTask_;
};

}  // namespace Zavrin
