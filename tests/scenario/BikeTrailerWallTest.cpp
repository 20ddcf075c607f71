// The free-roam map's motorbike and trailer sent at 50 km/h into the concrete wall of the second
// ramp, headless with real physics: their bodies dent at the front and hardly at the back, the
// damaging collisions are counted, the ridden bike's engine loses health and the bike, as the
// player's vehicle, earns "score" as a car would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "damage/VehicleDamageController.h"
#include "engine/platform/PreferenceStore.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"
#include "vehicles/VehicleController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

struct WallHit {
  const char* name;
  const char* object;  // in the free-roam scene
  const char* mesh;    // the dented body mesh's object
  bool scores;         // the player's vehicle: the bike; a trailer is never the player's
};

class BikeTrailerWall : public ::testing::TestWithParam<WallHit> {
 protected:
  void SetUp() override {
    prefsPath = std::filesystem::temp_directory_path() /
                ("zavrin-wall-" + std::to_string(getpid()) + "-" + GetParam().name + ".json");
    std::filesystem::remove(prefsPath);
    prefs = std::make_unique<engine::PreferenceStore>(prefsPath.string());
    engine::PreferenceStore::SetCurrent(prefs.get());
    ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
    shipped.ctx.Simulate(0.5);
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

TEST_P(BikeTrailerWall, At50TheFrontDentsNotTheBackAndTheHitCounts) {
  test::SceneTestContext& ctx = shipped.ctx;
  engine::SceneObject* o = ctx.Scene().Find(GetParam().object);
  ASSERT_NE(o, nullptr);
  auto* vehicle = o->GetComponent<Zavrin::VehicleController>();
  auto* damage = o->GetComponent<Zavrin::VehicleDamageController>();
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(damage, nullptr) << "dents like a car";
  ASSERT_TRUE(damage->IsInited());
  vehicle->IsPlayerVehicle = GetParam().scores;
  const Zavrin::DamageMeshData* body = nullptr;
  for (const auto& record : damage->DamageableMeshes)
    if (record.Node && record.Node.Get()->Name() == GetParam().mesh) body = &record;
  ASSERT_NE(body, nullptr) << GetParam().mesh << " is dented";
  auto* car = dynamic_cast<Zavrin::CarController*>(vehicle);
  const float engineHealth = car ? car->EngineDamageableObject->Health : 0;

  // Square on to the north face of the ramp's top block, 2 m short of it, already at 50 km/h.
  const engine::SceneObject* block = ctx.Scene().Find("Ramp 2 Top");
  ASSERT_NE(block, nullptr);
  const float face = block->Position().z + 3;
  const float front = vehicle->Bounds().center.z + vehicle->Bounds().extents.z;
  engine::RigidBody* rb = vehicle->RB();
  rb->SetPosition({block->Position().x, 0.12f, face + front + 2});
  rb->SetRotation(Quaternion::AngleAxis(180, Vector3::Up()));
  rb->SetVelocity({0, 0, -50 / 3.6f});
  rb->SetAngularVelocity(Vector3::Zero());
  prefs->SetInt("score", 500);
  damage->bonus = 99;  // from the 100th damaging collision on each one scores
  int expectedScore = 500;
  // The body a few steps after the impact, before whatever the rebound does to it.
  std::vector<Vector3> afterImpact;
  int afterHit = -1;
  for (int i = 0; i < 60; ++i) {
    const int before = damage->bonus;
    ctx.Step();
    for (int b = before + 1; b <= damage->bonus; ++b) expectedScore += b / 100;
    if (damage->bonus > 99 && ++afterHit == 3) afterImpact = body->Verts;
  }
  EXPECT_GT(damage->bonus, 99) << "no damaging collision";
  EXPECT_EQ(prefs->GetInt("score"), GetParam().scores ? expectedScore : 500);
  ASSERT_EQ(afterImpact.size(), body->InitialVerts.size());

  // The mesh's own front and back, in the vehicle's frame.
  float meshFront = -1e9f, meshRear = 1e9f;
  for (const Vector3& v : body->InitialVerts) {
    meshFront = std::max(meshFront, v.z);
    meshRear = std::min(meshRear, v.z);
  }
  float deepest = 0, deepestRear = 0;
  for (size_t i = 0; i < afterImpact.size(); ++i) {
    const Vector3 shift = afterImpact[i] - body->InitialVerts[i];
    ASSERT_TRUE(std::isfinite(shift.x + shift.y + shift.z));
    const float z = body->InitialVerts[i].z;
    if (z > meshFront - 0.4f) deepest = std::max(deepest, -shift.z);
    if (z < meshRear + 0.4f) deepestRear = std::max(deepestRear, shift.Magnitude());
    EXPECT_LT(shift.Magnitude(), 0.5f) << "no vertex is thrown through the body";
  }
  RecordProperty("deepestDentMm", static_cast<int>(deepest * 1000));
  EXPECT_GT(deepest, 0.02f) << "metres the front went in";
  EXPECT_LT(deepest, 0.3f) << "metres the front went in";
  // A bike is short enough for a dent's edge to reach its tail: a trace, not a dent.
  EXPECT_LT(deepestRear, 0.05f * deepest) << "metres the back moved";
  if (car) {
    EXPECT_LT(car->EngineDamageableObject->Health, engineHealth);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(FreeRoam, BikeTrailerWall,
                         ::testing::Values(WallHit{"Motorbike", "Motorbike", "Frame", true},
                                           WallHit{"Trailer", "TrailerSpot/Parked Trailer", "Body", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
