/*
 * Turns the car's state into particles. OnCreate hooks into engine health, backfire and engine
 * start, and OnDestroy undoes those hooks. PerFrame emits exhaust and boost particles for as long
 * as their conditions hold, while start-up exhaust runs as a task of its own.
 */
#include "effects/CarVFX.h"

#include "damage/DamageableObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "vehicles/CarController.h"

namespace Zavrin {

namespace {

// Accepts null, and touches the object only when its state really changes.
void SetActive(engine::ParticleSystem* system, bool active) {
  if (system && system->Owner().ActiveSelf() != active) system->Owner().SetActive(active);
}

}  // namespace

void CarVFX::OnCreate() {
  if (!SetUp()) return;
  car_ = dynamic_cast<CarController*>(Vehicle());
  CarController* car = car_.Get();
  if (!car) {
    engine::log::Error("[{}] VehicleVFX without VehicleController in parent", Owner().Name());
    SetEnabled(false);
    return;
  }
  // All smoke starts hidden and stays so until the first health change is reported.
  SetActive(EngineHealth75Particles.Get(), false);
  SetActive(EngineHealth50Particles.Get(), false);
  SetActive(EngineHealth25Particles.Get(), false);
  if (DamageableObject* engineDO = car->EngineDamageableObject.Get())
    engineDO->OnChangeHealthAction.Add(this, &CarVFX::OnChangeHealthEngine);
  car->BackFireAction.Add(this, &CarVFX::OnBackFire);
  car->OnStartEngineAction.Add(this, &CarVFX::OnStartEngine);
}

void CarVFX::OnDestroy() {
  // The car may already be gone, and then there is nothing to unsubscribe from. Each Add in
  // OnCreate needs its matching Remove here.
  if (CarController* car = car_.Get()) {
    if (DamageableObject* engineDO = car->EngineDamageableObject.Get())
      engineDO->OnChangeHealthAction.Remove(this, &CarVFX::OnChangeHealthEngine);
    car->BackFireAction.Remove(this, &CarVFX::OnBackFire);
    car->OnStartEngineAction.Remove(this, &CarVFX::OnStartEngine);
  }
  VehicleVFX::OnDestroy();
}

void CarVFX::EmitOne(std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
  for (auto& s : systems)
    if (engine::ParticleSystem* system = s.Get()) system->Emit(1);
}

void CarVFX::PerFrame() {
  UpdateVehicleEffects();
  CarController* car = car_.Get();
  if (!car) return;
  if (car->EngineLoad() >= 0.1f) EmitOne(ExhaustParticles);
  if (car->InBoost() && car->CurrentAcceleration() > 0) EmitOne(BoostParticles);
}

void CarVFX::OnChangeHealthEngine(float /*changeValue*/) {
  const CarController* car = car_.Get();
  const DamageableObject* engineDO = car ? car->EngineDamageableObject.Get() : nullptr;
  if (!engineDO) return;
  const float h = engineDO->HealthPercent();
  // At health 0.6 only the light smoke shows; at 0.2 it is off and the other two are on.
  SetActive(EngineHealth75Particles.Get(), h > 0.5f && h <= 0.75f);
  SetActive(EngineHealth50Particles.Get(), h <= 0.5f);
  SetActive(EngineHealth25Particles.Get(), h <= 0.25f);  // with the 50 % smoke, not instead of it
}

void CarVFX::OnBackFire() { EmitOne(BackFireParticles); }

void CarVFX::OnStartEngine(float startEngineDellay) {
  if (ExhaustParticles.empty()) return;
  // A second start replaces the running puff, so two tasks never emit together.
  if (exhaustTask_) StopTask(exhaustTask_);
  exhaustTask_ = StartTask(StartEngineExhaust(startEngineDellay));
}

// The starter turns for the first half of the delay; the engine catches and puffs in the second.
engine::Task CarVFX::StartEngineExhaust(float delay) {
  co_await engine::WaitForSeconds{delay * 0.5};
  // Timed on game time, not by adding up frame times: a sum of float steps falls short of the end.
  const double end = engine::Time::GameTime() + delay * 0.5 - 1e-9;
  while (engine::Time::GameTime() < end) {
    EmitOne(ExhaustParticles);
    co_await engine::NextFrame{};
  }
  // Clearing the handle tells the next OnStartEngine that no task is left to stop.
  exhaustTask_ = {};
}

}  // namespace Zavrin
