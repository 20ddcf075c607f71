// Crash damage costs. One dent on a 20,000-vertex body against a plain pass that reads, changes and
// writes the same vertex array; the finalisation of that body (vertices handed over, normals,
// bounds, and the physics step that moves its hull in place); and a pile-up of sixteen shipped
// cars pushing against each other and a wall, so every car has sustained contacts every step and
// the damage queue's bound shows in the step cost. Allocations are counted after the first hit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "bootstrap/GameTypes.h"
#include "damage/VehicleDamageController.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;

constexpr int kColumns = 100;  // across the car
constexpr int kRows = 200;     // along it

// A 2 x 4 m rounded shell of kColumns x kRows vertices with its triangles: a body-sized surface.
std::unique_ptr<engine::Mesh> Shell() {
  auto mesh = std::make_unique<engine::Mesh>();
  std::vector<Vector3> v;
  v.reserve(kColumns * kRows);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const float x = -1 + 2.0f * c / (kColumns - 1);
      const float z = -2 + 4.0f * r / (kRows - 1);
      v.push_back({x, 1.2f - 0.4f * x * x - 0.05f * z * z, z});
    }
  }
  mesh->SetVertices(v);
  std::vector<uint32_t> t;
  for (int r = 0; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; ++c) {
      const uint32_t a = static_cast<uint32_t>(r * kColumns + c);
      const uint32_t b = a + 1, d = a + kColumns, e = d + 1;
      t.insert(t.end(), {a, d, b, b, d, e});
    }
  }
  mesh->SetTriangles(std::move(t));
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// A vehicle whose one body mesh is the shell, shown and used as its convex collider.
struct DentScene {
  DentScene() {
    runtime.BeginConstruction();
    engine::SceneObject* car = runtime.ActiveScene().CreateObject("Car");
    auto* rb = car->AddComponent<engine::RigidBody>();
    rb->mass = 1200;
    rb->useGravity = false;
    damage = car->AddComponent<Zavrin::VehicleDamageController>();
    damage->DamageDistanceCurve =
        engine::AnimationCurve{engine::Keyframe(0, 1, 0, -2), engine::Keyframe(1, 0, 0, 0)};
    engine::SceneObject* body = runtime.ActiveScene().CreateObject("Body", car);
    engine::Mesh* mesh = store.Add("shell", Shell());
    body->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    auto* collider = body->AddComponent<engine::MeshCollider>();
    collider->convex = true;
    collider->sharedMesh = mesh;
    runtime.EndConstruction();
    runtime.Frame(0.02f);
  }
  // A hard hit on the front of the bonnet: the dent reaches 2.4 m, about half the shell.
  Zavrin::DamageData Hit(float sign) const {
    Zavrin::DamageData d;
    d.DamagePoint = {0.2f, 1.15f, 1.9f};
    d.DamageForce = Vector3{0, -0.3f, -40} * sign;
    d.SurfaceNormal = Vector3{0, -0.3f, -1}.Normalized() * sign;
    return d;
  }

  engine::LogCapture log;
  engine::MemoryAssetStore store;
  engine::ScopedAssetStore scope{store};
  engine::Runtime runtime;
  Zavrin::VehicleDamageController* damage = nullptr;
};

void Damage_DoSetDamage(benchmark::State& state) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  DentScene scene;
  Zavrin::VehicleDamageController& damage = *scene.damage;
  damage.DoSetDamage(scene.Hit(1));  // the first hit
  bench::AllocationScope allocations;
  float sign = -1;
  for (auto _ : state) {
    // In and out again, so the body stays where the dent reaches the same vertices.
    damage.DoSetDamage(scene.Hit(sign));
    sign = -sign;
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  damage.NeedFinalizeInThisFrame = false;
  state.counters["vertices"] = static_cast<double>(damage.DamageableMeshes.front().Verts.size());
}
BENCHMARK(Damage_DoSetDamage)->Name("Damage/DoSetDamage/20000")->Unit(benchmark::kMicrosecond);

// The same array read, changed and written once, with no distance test, curve or noise.
void Damage_ReadModifyWrite(benchmark::State& state) {
  std::vector<Vector3> verts = Shell()->Vertices();
  const Vector3 step{0, -0.001f, -0.07f};
  float sign = 1;
  for (auto _ : state) {
    const Vector3 s = step * sign;
    for (Vector3& v : verts) v = v + s;
    sign = -sign;
    benchmark::DoNotOptimize(verts.data());
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(verts.size());
}
BENCHMARK(Damage_ReadModifyWrite)->Name("Damage/ReadModifyWrite/20000")->Unit(benchmark::kMicrosecond);

// Vertices to the mesh, normals, bounds, and the physics step that refits the hull.
void Damage_Finalize(benchmark::State& state) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  DentScene scene;
  Zavrin::VehicleDamageController& damage = *scene.damage;
  damage.DoSetDamage(scene.Hit(1));
  damage.FinalizeDamage();
  scene.runtime.Frame(0.02f);  // the first hit hands the collider its mesh: built once
  bench::AllocationScope allocations;
  for (auto _ : state) {
    damage.DamageableMeshes.front().Damaged = true;
    damage.FinalizeDamage();
    scene.runtime.Frame(0.02f);
  }
  allocations.Report(state);
}
BENCHMARK(Damage_Finalize)->Name("Damage/Finalize/20000")->Unit(benchmark::kMicrosecond);

// Keeps shoving its car forwards at 6 g: every contact in the jam then passes the damage gate on
// every step (a scaled impulse above 1), so the queues fill and their bound is what is measured.
class Pusher : public engine::Component {
 public:
  engine::RigidBody* body = nullptr;
  void PerPhysicsStep() override {
    if (body) body->AddForce(Owner().Forward() * (body->mass * 60));
  }
};

void PileUp(benchmark::State& state, bool withDamage) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::FileAssetStore store(engine::AssetPaths::DefaultRoot());
  engine::ScopedAssetStore scope(store);
  engine::Runtime runtime;
  engine::Template* saloon = store.Load<engine::Template>("templates/cars/Saloon.json");
  if (!saloon) {
    state.SkipWithError("no Saloon template");
    return;
  }
  // The score is logged on every damaging collision: silenced, as a captured log would allocate.
  engine::log::SetEcho(false);
  runtime.BeginConstruction();
  engine::Scene& scene = runtime.ActiveScene();
  engine::SceneObject* floor = scene.CreateObject("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
  engine::SceneObject* wall = scene.CreateObject("Wall");
  wall->SetPosition({0, 1, 6});
  wall->AddComponent<engine::BoxCollider>()->size = {40, 2, 1};
  const int cars = static_cast<int>(state.range(0));
  std::vector<Zavrin::VehicleDamageController*> controllers;
  for (int i = 0; i < cars; ++i) {
    // Four columns of four, nose to tail, driving at the wall.
    const float x = -6 + 4.0f * static_cast<float>(i % 4);
    const float z = 0 - 5.2f * static_cast<float>(i / 4);
    engine::SceneObject* car =
        engine::Instantiate(*saloon, Vector3{x, 0.1f, z}, engine::Quaternion::Identity());
    auto* push = car->AddComponent<Pusher>();
    push->body = car->GetComponent<engine::RigidBody>();
    auto* damage = car->GetComponent<Zavrin::VehicleDamageController>();
    if (damage && !withDamage) damage->SetEnabled(false);
    controllers.push_back(damage);
  }
  runtime.EndConstruction();
  for (int i = 0; i < 150; ++i) runtime.Frame(0.02f);  // 3 s: everything is jammed against the wall
  int bonusBefore = 0;
  for (auto* c : controllers) bonusBefore += c ? c->bonus : 0;
  size_t waiting = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) runtime.Frame(0.02f);
  allocations.Report(state);
  int bonusAfter = 0;
  for (auto* c : controllers) {
    bonusAfter += c ? c->bonus : 0;
    waiting += c ? c->DamageQueue.Count() : 0;
  }
  state.counters["damaging/step"] = static_cast<double>(bonusAfter - bonusBefore) /
                                    static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["queued"] = static_cast<double>(waiting);
  engine::log::SetEcho(true);
}
void Damage_PileUp(benchmark::State& state) { PileUp(state, true); }
// The same jam with the damage controllers switched off: the physics alone, for comparison.
void Damage_PileUpWithoutDamage(benchmark::State& state) { PileUp(state, false); }
BENCHMARK(Damage_PileUp)->Name("Damage/PileUp")->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(Damage_PileUpWithoutDamage)
    ->Name("Damage/PileUpWithoutDamage")
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

}  // namespace
