// A shipped car driven head-on into the race track's barrier, headless with real physics, at 50
// and at 120 km/h: the nose dents inwards while the tail stays untouched, the engine loses health,
// the front lamps break and "score" grows by the collision count; the repair command then brings
// every vertex back bit for bit and every part to full health.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/MeshRenderer.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

struct Crash {
  const char* name;
  float kmh;
};

class BarrierCrash : public ::testing::TestWithParam<Crash> {
 protected:
  void SetUp() override {
    prefsPath = std::filesystem::temp_directory_path() /
                ("zavrin-crash-" + std::to_string(getpid()) + "-" + GetParam().name + ".json");
    std::filesystem::remove(prefsPath);
    prefs = std::make_unique<engine::PreferenceStore>(prefsPath.string());
    engine::PreferenceStore::SetCurrent(prefs.get());
    ASSERT_TRUE(shipped.Load("scenes/RaceTrack.json"));
    shipped.ctx.Simulate(1);  // everything settles on its springs
  }
  void TearDown() override {
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs.reset();
    std::filesystem::remove(prefsPath);
  }

  test::ShippedContent shipped;
  std::filesystem::path prefsPath;
  std::unique_ptr<engine::PreferenceStore> prefs;
};

// The nearest point of the barrier seen level from `from`, looking round in 5-degree steps.
const Zavrin::DamageMeshData* BodyRecord(const Zavrin::VehicleDamageController& damage) {
  for (const auto& record : damage.DamageableMeshes)
    if (record.Node && record.Node.Get()->Name() == "Body") return &record;
  return nullptr;
}

bool FindBarrier(const Vector3& from, Vector3& point, Vector3& normal) {
  float best = 40;
  bool found = false;
  for (int a = 0; a < 360; a += 5) {
    const Vector3 dir = Quaternion::AngleAxis(static_cast<float>(a), Vector3::Up()) * Vector3::Forward();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(from, dir, hit, best)) continue;
    const engine::Collider* c = hit.collider.Get();
    // The wall a car meets: the solid boxes behind the drawn barrier ("Barrier Left 3", ...).
    if (!c || c->Owner().Name().rfind("Barrier ", 0) != 0) continue;
    best = hit.distance;
    point = hit.point;
    normal = hit.normal;
    found = true;
  }
  return found;
}

TEST_P(BarrierCrash, DentsTheNoseAndRepairPutsItBack) {
  test::SceneTestContext& ctx = shipped.ctx;
  engine::SceneObject* object = ctx.Scene().Find("Parked Saloon");
  ASSERT_NE(object, nullptr);
  auto* car = object->GetComponent<Zavrin::CarController>();
  auto* damage = object->GetComponent<Zavrin::VehicleDamageController>();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(damage, nullptr);
  ASSERT_TRUE(damage->IsInited());
  car->IsPlayerVehicle = true;  // only the player's crashes earn score
  engine::RigidBody* rb = car->RB();

  // Square on to the barrier, the nose 2.5 m from it, already at speed.
  Vector3 wall, wallNormal;
  ASSERT_TRUE(FindBarrier(object->Position() + Vector3::Up() * 0.5f, wall, wallNormal));
  Vector3 in = -wallNormal;
  in.y = 0;
  in = in.Normalized();
  const float halfLength = car->Bounds().extents.z + car->Bounds().center.z;
  const Vector3 start{wall.x - in.x * (halfLength + 2.5f), object->Position().y,
                      wall.z - in.z * (halfLength + 2.5f)};
  rb->SetPosition(start);
  rb->SetRotation(Quaternion::LookRotation(in));
  rb->SetVelocity(in * (GetParam().kmh / 3.6f));
  rb->SetAngularVelocity(Vector3::Zero());

  // From the 100th damaging collision on each one scores: start there to see the rule at work.
  damage->bonus = 99;
  prefs->SetInt("score", 1000);
  int expectedScore = 1000;
  float impactSpeed = 0;
  bool hit = false;
  // The impact itself: the first damaging step.
  std::vector<Vector3> afterImpact;
  int afterHit = -1;
  for (int i = 0; i < 150; ++i) {
    const int before = damage->bonus;
    if (!hit) impactSpeed = car->CurrentSpeed();
    ctx.Step();
    for (int b = before + 1; b <= damage->bonus; ++b) expectedScore += b / 100;
    hit = hit || damage->bonus > 99;
    if (hit && ++afterHit == 0) afterImpact = BodyRecord(*damage)->Verts;
  }
  ASSERT_TRUE(hit) << "the car reached the barrier";
  EXPECT_NEAR(impactSpeed * 3.6f, GetParam().kmh, GetParam().kmh * 0.12f) << "km/h at the barrier";
  EXPECT_EQ(prefs->GetInt("score"), expectedScore);
  EXPECT_GT(prefs->GetInt("score"), 1000);

  // The body right after the impact: dented at the nose, inwards; untouched at the tail. (The car
  // pitches and its tail may touch down later: that is a dent of its own.)
  const Zavrin::DamageMeshData* body = BodyRecord(*damage);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(afterImpact.size(), body->InitialVerts.size());
  const float front = car->Bounds().center.z + car->Bounds().extents.z;
  const float rear = car->Bounds().center.z - car->Bounds().extents.z;
  float deepest = 0;
  int rearMoved = 0;
  for (size_t i = 0; i < afterImpact.size(); ++i) {
    const Vector3 shift = afterImpact[i] - body->InitialVerts[i];
    ASSERT_TRUE(std::isfinite(shift.x + shift.y + shift.z));
    if (body->InitialVerts[i].z > front - 0.3f) deepest = std::max(deepest, -shift.z);
    if (body->InitialVerts[i].z < rear + 1.5f && shift != Vector3::Zero()) ++rearMoved;
    EXPECT_LT(shift.Magnitude(), 0.6f) << "no vertex is thrown through the car";
  }
  RecordProperty("deepestDentMm", static_cast<int>(deepest * 1000));
  const bool fast = GetParam().kmh > 100;
  EXPECT_GT(deepest, fast ? 0.2f : 0.03f) << "metres the nose went in";
  EXPECT_LT(deepest, fast ? 0.5f : 0.15f) << "metres the nose went in";
  EXPECT_EQ(rearMoved, 0) << "vertices of the tail that moved";

  const Zavrin::DamageableObject* engine = car->EngineDamageableObject.Get();
  ASSERT_NE(engine, nullptr);
  EXPECT_LT(engine->Health, fast ? 97 : 100);
  for (const char* lamp : {"Headlight L", "Headlight R"}) {
    const engine::SceneObject* o = object->FindChild(lamp);
    ASSERT_NE(o, nullptr) << lamp;
    EXPECT_TRUE(o->GetComponent<Zavrin::DamageableObject>()->IsDead()) << lamp;
    const auto* glass = o->GetComponent<Zavrin::GlassDO>();
    ASSERT_NE(glass, nullptr) << lamp;
    EXPECT_EQ(o->GetComponent<engine::MeshRenderer>()->MaterialFor(0), glass->BrokenGlassMaterial.Get())
        << lamp << " shows its broken lens";
  }
  for (const char* lamp : {"Brake Light L", "Brake Light R"}) {
    const engine::SceneObject* o = object->FindChild(lamp);
    ASSERT_NE(o, nullptr) << lamp;
    EXPECT_FALSE(o->GetComponent<Zavrin::DamageableObject>()->IsDead()) << lamp << " at the far end";
  }
  const float engineHealth = engine->Health;

  // The repair command, smooth as the cars ship: lift, morph, then everything as it was.
  // Each panel that fell off is put back after a pause of its own; a loose one may still fall off
  // while the car is lifted.
  int fallenOff = 0;
  std::vector<engine::EventHandle> falls;
  for (const auto& ref : damage->DetachableObjects) {
    fallenOff += ref->IsDetached() ? 1 : 0;
    falls.push_back(ref->OnDetachAction.Add([&fallenOff] { ++fallenOff; }));
  }
  car->RestoreVehicle();
  ctx.Step();
  ASSERT_TRUE(rb->isKinematic) << "lifted while it morphs";
  int steps = 0;
  while (rb->isKinematic && steps < 200) {
    ctx.Step();
    ++steps;
  }
  // 0.25 s of lift, 0.1 s per panel put back and 0.5 s of morph at one frame per step.
  EXPECT_NEAR(steps * 0.02f, 0.75f + 0.1f * static_cast<float>(fallenOff), 0.1f);
  for (size_t i = 0; i < falls.size(); ++i) damage->DetachableObjects[i]->OnDetachAction.Remove(falls[i]);
  EXPECT_FALSE(rb->isKinematic);
  for (const auto& record : damage->DamageableMeshes) {
    ASSERT_EQ(record.Verts.size(), record.InitialVerts.size());
    EXPECT_EQ(
        std::memcmp(record.Verts.data(), record.InitialVerts.data(), record.Verts.size() * sizeof(Vector3)),
        0)
        << record.Node.Get()->Name();
    const auto& shown = record.Mesh.Get()->Vertices();
    EXPECT_EQ(std::memcmp(shown.data(), record.InitialVerts.data(), shown.size() * sizeof(Vector3)), 0)
        << record.Node.Get()->Name();
  }
  for (const auto& entry : damage->DamageableObjects)
    EXPECT_EQ(entry.DamageableObject.Get()->HealthPercent(), 1)
        << entry.DamageableObject.Get()->Owner().Name();
  EXPECT_LT(engineHealth, car->EngineDamageableObject.Get()->Health);
  for (const char* lamp : {"Headlight L", "Headlight R"}) {
    const engine::SceneObject* o = object->FindChild(lamp);
    EXPECT_EQ(o->GetComponent<engine::MeshRenderer>()->MaterialFor(0),
              o->GetComponent<Zavrin::GlassDO>()->DefaultGlassMaterial())
        << lamp << " whole again";
  }
}

INSTANTIATE_TEST_SUITE_P(Cars, BarrierCrash, ::testing::Values(Crash{"At50", 50}, Crash{"At120", 120}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
