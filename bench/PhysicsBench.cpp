// Physics costs: a nearest-hit ray cast among 1,000 static boxes, and one step of a scene of 100
// boxes resting on a floor (which must not allocate once settled). Bullet allocates through its own
// allocator (malloc), so its share is counted separately as "bulletAllocs".
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

engine::SceneObject* Box(engine::Scene& scene, engine::Vector3 position, engine::Vector3 size, float mass) {
  engine::SceneObject* o = scene.CreateObject("Box");
  o->SetPosition(position);
  o->AddComponent<engine::BoxCollider>()->size = size;
  if (mass > 0) o->AddComponent<engine::RigidBody>()->mass = mass;
  return o;
}

void Physics_Raycast(benchmark::State& state) {
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  engine::PhysicsWorld* world = engine::PhysicsWorld::For(scene);
  engine::Random random(7);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i)
    Box(scene, {random.Range(-100.0f, 100.0f), random.Range(0.0f, 20.0f), random.Range(-100.0f, 100.0f)},
        {2, 2, 2}, 0.0f);
  runtime.Frame(engine::Time::FixedDeltaTime());
  // Rays from the middle in a fixed fan of directions, some hitting near, some far, some nothing.
  engine::Vector3 directions[64];
  for (auto& d : directions)
    d = engine::Vector3{random.Range(-1.0f, 1.0f), random.Range(-0.2f, 0.2f), random.Range(-1.0f, 1.0f)};
  engine::RaycastHit hit;
  size_t i = 0;
  int hits = 0;
  bench::AllocationScope allocations(true);
  for (auto _ : state) {
    hits += world->Raycast({0, 10, 0}, directions[i++ & 63], hit, 500.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hit.distance);
  }
  allocations.Report(state);
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void Physics_StepRestingBoxes(benchmark::State& state) {
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  engine::PhysicsWorld* world = engine::PhysicsWorld::For(scene);
  Box(scene, {0, -0.5f, 0}, {100, 1, 100}, 0.0f);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* box =
        Box(scene, {(i % 10) * 2.0f - 9.0f, 0.5f, (i / 10) * 2.0f - 9.0f}, {1, 1, 1}, 1.0f);
    box->GetComponent<engine::RigidBody>()->allowSleeping = false;  // measure the awake cost
  }
  const float dt = engine::Time::FixedDeltaTime();
  for (int i = 0; i < 100; ++i) world->PhysicsStep(dt);  // settle and warm every buffer
  bench::AllocationScope allocations(true);
  for (auto _ : state) world->PhysicsStep(dt);
  allocations.Report(state);
}

}  // namespace

BENCHMARK(Physics_Raycast)->Name("Physics/Raycast")->Arg(1000);
BENCHMARK(Physics_StepRestingBoxes)->Name("Physics/StepRestingBoxes")->Arg(100);
