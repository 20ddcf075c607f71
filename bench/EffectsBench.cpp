// The effects and lighting of eight shipped cars while all of them spin on the spot on asphalt, the
// tyres smoking and every wheel laying a skid mark: one whole frame with the headless renderer,
// with the cars' CarVFX, CarLighting and dashboards (Effects/Frame/8) and the same scene with them
// removed (Effects/FrameWithout/8); the difference is what the effects cost a frame. Counters: live
// particles, drawn trails and their points, and heap allocations per frame, 0 once the pools are warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "bootstrap/GameTypes.h"
#include "effects/CarLighting.h"
#include "effects/CarVFX.h"
#include "effects/DashboardInsideCar.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "ground/GroundDetection.h"
#include "vehicles/CarController.h"

namespace {

constexpr const char* kCars[] = {"Hatchback", "Saloon", "Coupe",     "HotHatch",
                                 "Pickup",    "Van",    "MuscleCar", "Supercar"};

void SlidingCars(benchmark::State& state, bool withEffects) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::LogCapture log;
  const std::string assets = engine::AssetPaths::DefaultRoot();
  engine::FileAssetStore store(assets);
  engine::ScopedAssetStore scope(store);
  engine::HeadlessRenderer renderer{1280, 720};
  engine::Runtime runtime;
  runtime.AddSystem(&renderer);
  engine::Scene& scene = runtime.ActiveScene();

  runtime.BeginConstruction();
  auto* detection = scene.CreateObject("Ground Detection")->AddComponent<Zavrin::GroundDetection>();
  Zavrin::GroundConfig asphalt;
  asphalt.GroundType = Zavrin::GroundType::Asphalt;
  asphalt.WheelStiffness = 1;
  asphalt.SlipParticles = store.Load<engine::Template>("templates/effects/TyreSmoke.json");
  asphalt.TemperatureDependent = true;
  detection->Configs = {asphalt};
  engine::SceneObject* floor = scene.CreateObject("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  engine::SceneObject* eye = scene.CreateObject("Camera");
  eye->SetTag("MainCamera");
  eye->SetPositionAndRotation({0, 40, -45}, engine::Quaternion::LookRotation(engine::Vector3{0, -40, 45}));
  eye->AddComponent<engine::Camera>();
  runtime.EndConstruction();

  std::vector<engine::RigidBody*> bodies;
  for (int i = 0; i < 8; ++i) {
    engine::Template* t = store.Load<engine::Template>(std::string("templates/cars/") + kCars[i] + ".json");
    if (!t) {
      state.SkipWithError("a car template did not load");
      return;
    }
    engine::SceneObject* car = engine::Instantiate(
        *t, engine::Vector3{-28.0f + 8.0f * static_cast<float>(i), 0.6f, 0}, engine::Quaternion::Identity());
    bodies.push_back(car->GetComponent<engine::RigidBody>());
    if (!withEffects) {
      runtime.DestroyImmediate(car->GetComponent<Zavrin::CarLighting>());
      runtime.DestroyImmediate(car->GetComponentInChildren<Zavrin::CarVFX>());
      runtime.DestroyImmediate(car->GetComponentInChildren<Zavrin::DashboardInsideCar>());
    }
  }
  // Spun on the spot every frame, doughnuts without the throttle: all four tyres of every car slide
  // sideways for as long as it runs, and the cars stay in view.
  auto frame = [&] {
    for (engine::RigidBody* b : bodies) {
      const engine::Vector3 v = b->Velocity();
      b->SetVelocity({0, v.y, 0});
      b->SetAngularVelocity({0, 3, 0});
    }
    runtime.Frame(0.02);
  };
  for (int i = 0; i < 750; ++i) frame();  // 15 s: smoke at its peak, the marks' rings full

  std::vector<engine::ParticleSystem*> systems;
  std::vector<engine::TrailRenderer*> trails;
  bench::AllocationScope allocations;
  for (auto _ : state) frame();
  allocations.Report(state);

  runtime.FindObjectsOfType(systems);
  runtime.FindObjectsOfType(trails);
  int points = 0, drawn = 0;
  for (const engine::TrailRenderer* t : trails) {
    if (!t->IsActiveAndEnabled()) continue;
    ++drawn;
    points += t->PointCount();
  }
  state.counters["particles"] = engine::ParticleSystem::LiveParticlesTotal();
  state.counters["trails"] = drawn;
  state.counters["trail_points"] = points;
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
}

void Effects_Frame(benchmark::State& state) { SlidingCars(state, true); }
void Effects_FrameWithout(benchmark::State& state) { SlidingCars(state, false); }

}  // namespace

// Each iteration is a frame of 0.02 s.
BENCHMARK(Effects_Frame)->Name("Effects/Frame/8")->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Effects_FrameWithout)
    ->Name("Effects/FrameWithout/8")
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
