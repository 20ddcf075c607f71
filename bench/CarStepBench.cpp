// What one full car step costs: the car with its engine, gearbox, brakes, steering and four Wheels on
// their wheel colliders (with the sub-steps the Wheels ask for), against Bullet's raycast vehicle of
// the same mass and layout. Both cruise at about 15 m/s on a large flat box at 50 Hz.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "BulletVehicleFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "tools/BenchCarControl.h"
#include "tools/CarTestBench.h"
#include "vehicles/CarController.h"

namespace {

struct Car {
  Zavrin::CarController* car;
  Zavrin::BenchCarControl* control;
};

void CarStep_Ours(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::log::SetEcho(false);
  Zavrin::CodeCarCourse course;  // owns the meshes and settings the cars read
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  Zavrin::AddBenchGround(scene);
  const bench::TestVehicleLayout layout;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float x0 = -0.5f * static_cast<float>(side - 1) * layout.spacing;
  std::vector<Car> cars;
  for (int i = 0; i < count; ++i) {
    const engine::Vector3 at{x0 + static_cast<float>(i % side) * layout.spacing, Zavrin::kBenchCarRideHeight,
                             Zavrin::kBenchStartZ + static_cast<float>(i / side) * layout.spacing};
    Zavrin::CarController* car = course.BuildCar(scene, at);
    auto* control = car->Owner().AddComponent<Zavrin::BenchCarControl>();
    car->SetCarControl(control);
    cars.push_back({car, control});
  }
  // Cruise at about 15 m/s through the gearbox, and jump back before the floor ends, so every run
  // measures cars rolling on the ground however long it lasts.
  auto drive = [&cars] {
    for (Car& c : cars) {
      engine::RigidBody* body = c.car->RB();
      const float error = 15 - body->Velocity().z;
      c.control->acceleration = error > 0 ? std::min(1.0f, 0.3f + 0.6f * error) : 0.0f;
      const engine::Vector3 p = c.car->Owner().Position();
      if (p.z > 3500) body->SetPosition({p.x, p.y, p.z - 7000});
    }
  };
  const double step = engine::Time::FixedDeltaTime();
  for (int i = 0; i < 250; ++i) {
    drive();
    runtime.Frame(step);
  }
  bench::AllocationScope allocations;
  for (auto _ : state) {
    drive();
    runtime.Frame(step);
  }
  allocations.Report(state);
  float speed = 0;
  for (const Car& c : cars) speed += c.car->CurrentSpeed();
  state.counters["mean_speed"] = speed / static_cast<float>(count);
  state.counters["per_vehicle_us"] = bench::PerUnitMicroseconds(count);
  engine::log::SetEcho(true);
}

void CarStep_BulletRaycastVehicle(benchmark::State& state) {
  bench::BulletVehicleWorld world(static_cast<int>(state.range(0)));
  bench::RunBulletVehicles(state, world, 250);
  state.counters["mean_speed"] = world.MeanSpeed() / 3.6f;  // m/s, like ours
}

}  // namespace

BENCHMARK(CarStep_Ours)
    ->Name("CarStep/Ours")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CarStep_BulletRaycastVehicle)
    ->Name("CarStep/BulletRaycastVehicle")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
