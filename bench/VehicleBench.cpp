// What a four-wheel vehicle costs per physics step: our wheel colliders against Bullet's own
// raycast vehicle, same count, mass and wheel layout, on a large flat box at 50 Hz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "BulletVehicleFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "tools/ReferenceCar.h"

namespace {

void Vehicles_Ours(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::log::SetEcho(false);
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  auto* floor = scene.CreateObject("floor");
  floor->SetPosition({0, -1, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {2 * bench::kFloorHalf, 2, 2 * bench::kFloorHalf};
  const bench::TestVehicleLayout layout;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  std::vector<Zavrin::ReferenceCar> cars;
  const Zavrin::ReferenceCarOptions chassis;
  runtime.BeginConstruction();
  for (int i = 0; i < count; ++i) {
    const engine::Vector3 at{static_cast<float>(i % side) * layout.spacing,
                             Zavrin::ReferenceCarLayout::kRideHeight,
                             static_cast<float>(i / side) * layout.spacing};
    cars.push_back(Zavrin::BuildReferenceCar(scene, at, engine::Quaternion::Identity(), chassis));
    for (auto* w : cars.back().colliders) w->ConfigureVehicleSubsteps(40, 20, 20);
  }
  runtime.EndConstruction();
  // Cruise at about 15 m/s, and jump back before the floor ends, so every run measures cars rolling
  // on the ground however long it lasts (the same floor and rule as the Bullet cars).
  auto drive = [&cars] {
    for (auto& car : cars) {
      const float torque = car.body->Velocity().z < 15 ? 300.0f : 0.0f;
      for (int w = 2; w < 4; ++w) car.colliders[w]->motorTorque = torque;  // rear drive
      const engine::Vector3 p = car.root->Position();
      if (std::fabs(p.z) > bench::kFloorHalf - 50)
        car.body->SetPosition({p.x, p.y, p.z - std::copysign(bench::kFloorHalf * 1.5f, p.z)});
    }
  };
  const double step = engine::Time::FixedDeltaTime();
  for (int i = 0; i < 100; ++i) {
    drive();
    runtime.Frame(step);
  }
  bench::AllocationScope allocations;
  for (auto _ : state) {
    drive();
    runtime.Frame(step);
  }
  allocations.Report(state);
  state.counters["per_vehicle_us"] = bench::PerUnitMicroseconds(count);
  engine::log::SetEcho(true);
}

void Vehicles_BulletRaycastVehicle(benchmark::State& state) {
  bench::BulletVehicleWorld world(static_cast<int>(state.range(0)));
  bench::RunBulletVehicles(state, world, 100);
}

}  // namespace

BENCHMARK(Vehicles_Ours)
    ->Name("Vehicles/Ours")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Vehicles_BulletRaycastVehicle)
    ->Name("Vehicles/BulletRaycastVehicle")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
