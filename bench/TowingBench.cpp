// What towing and riding cost: pickups each coupled to a box trailer, the same pickups alone, and
// motorbikes, all from the shipped templates, cruising at about 15 m/s on the bench ground at 50 Hz.
// A trailer is a vehicle without an engine: a pickup and its trailer should cost no more than two
// pickups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BulletVehicleFixture.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "tools/BenchCarControl.h"
#include "tools/CarTestBench.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace {

constexpr float kSpacing = 14;  // metres between rigs, across and along
constexpr float kCruise = 15;   // m/s

struct Rig {
  Zavrin::CarController* car = nullptr;
  Zavrin::BenchCarControl* control = nullptr;
  Zavrin::TrailerController* trailer = nullptr;
};

engine::SceneObject* Place(engine::FileAssetStore& store, const std::string& path,
                           const engine::Vector3& at) {
  auto* t = store.Load<engine::Template>(path);
  return t ? engine::Instantiate(*t, at, engine::Quaternion::Identity()) : nullptr;
}

// `count` rigs of `vehicle`, each with a trailer behind it when `towing`, settled, coupled and
// cruising before the timing starts.
void Rigs(benchmark::State& state, const std::string& vehicle, bool towing) {
  const int count = static_cast<int>(state.range(0));
  engine::log::SetEcho(false);
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::FileAssetStore store(engine::AssetPaths::DefaultRoot());
  engine::ScopedAssetStore scope(store);
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  Zavrin::AddBenchGround(scene);
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float x0 = -0.5f * static_cast<float>(side - 1) * kSpacing;
  std::vector<Rig> rigs;
  runtime.BeginConstruction();
  for (int i = 0; i < count; ++i) {
    const engine::Vector3 at{x0 + static_cast<float>(i % side) * kSpacing, 0.05f,
                             Zavrin::kBenchStartZ + static_cast<float>(i / side) * kSpacing};
    Rig rig;
    engine::SceneObject* o = Place(store, vehicle, at);
    rig.car = o ? o->GetComponent<Zavrin::CarController>() : nullptr;
    if (!rig.car) {
      runtime.EndConstruction();
      state.SkipWithError(("no " + vehicle).c_str());
      return;
    }
    rig.control = o->AddComponent<Zavrin::BenchCarControl>();
    rig.car->SetCarControl(rig.control);
    if (towing) {
      // The trailer's coupling head 0.3 m behind the tow ball; each couples once both stand.
      const engine::Vector3 hitch = rig.car->TrailerConnectorPosition->LocalPosition();
      engine::SceneObject* t = Place(store, "templates/trailers/BoxTrailer.json", at);
      rig.trailer = t ? t->GetComponent<Zavrin::TrailerController>() : nullptr;
      if (!rig.trailer) {
        runtime.EndConstruction();
        state.SkipWithError("no trailer");
        return;
      }
      const float head = rig.trailer->TrailerConnectorPosition->LocalPosition().z;
      t->SetPosition(at + engine::Vector3{0, 0, hitch.z - 0.3f - head});
    }
    rigs.push_back(rig);
  }
  runtime.EndConstruction();
  const double step = engine::Time::FixedDeltaTime();
  for (int i = 0; i < 50; ++i) runtime.Frame(step);
  for (Rig& r : rigs) {
    r.car->StartEngine();
    if (r.trailer) r.trailer->ConnectVehicle(r.car);
  }
  auto drive = [&rigs] {
    for (Rig& r : rigs) {
      const float error = kCruise - r.car->CurrentSpeed();
      r.control->acceleration = error > 0 ? std::min(1.0f, 0.3f + 0.6f * error) : 0.0f;
    }
  };
  for (int i = 0; i < 400; ++i) {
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
  int coupled = 0;
  for (const Rig& r : rigs) {
    speed += r.car->CurrentSpeed();
    coupled += r.trailer && r.trailer->ConnectedToCar.Get() == r.car ? 1 : 0;
  }
  state.counters["mean_speed"] = speed / static_cast<float>(count);
  if (towing) state.counters["coupled"] = static_cast<double>(coupled);
  state.counters["per_rig_us"] = bench::PerUnitMicroseconds(count);
  engine::log::SetEcho(true);
}

void CarStep_WithTrailer(benchmark::State& state) { Rigs(state, "templates/cars/Pickup.json", true); }
void CarStep_Pickup(benchmark::State& state) { Rigs(state, "templates/cars/Pickup.json", false); }
void BikeStep(benchmark::State& state) { Rigs(state, "templates/bikes/Motorbike.json", false); }

}  // namespace

BENCHMARK(CarStep_WithTrailer)->Name("CarStep/WithTrailer")->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(CarStep_Pickup)->Name("CarStep/Pickup")->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BikeStep)->Name("BikeStep")->Arg(16)->Unit(benchmark::kMicrosecond);
