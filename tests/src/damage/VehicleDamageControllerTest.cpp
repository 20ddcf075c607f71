// The vehicle damage controller on a small lattice body: the damage gate, sustained contacts, the
// score steps, the mass factor, the facing cut-off, the force cap, one hit per part per step,
// collider sharing, the queue cap, dents, and bad input. Hand figures: a head-on hit aimed at the
// centre has strength k = 0.6; with the default cap 50 and radius 3 a hit of force m dents within
// R = 3 m / 50 and gives a part at distance d the damage m x (1 - d^2 / R^2) x 0.6 (linear fall-off).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DamageFixture.h"
#include "engine/physics/MeshCollider.h"
#include "support/EventWatcher.h"

namespace {

using engine::Vector3;
using Zavrin::DamageData;

class VehicleDamage : public test::DamageFixture {
 protected:
  bool VertsMoved() const {
    const auto& a = damage->DamageableMeshes.at(0).InitialVerts;
    const auto& b = Verts();
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)) != 0;
  }
};

// The gate: the hit's speed (first contact) or the larger of speed and scaled impulse (sustained)
// times DamageFactor must exceed 1. First contacts are handled at once, sustained ones next step.
TEST_F(VehicleDamage, DamageGateAndWhenRecordsAreHandled) {
  struct Row {
    const char* what;
    bool stay;
    float speed;
    float impulse;  // N s along -z
    float factor;
    int records;
  };
  const Row rows[] = {
      {"first contact at 0.9 m/s", false, 0.9f, 0, 1, 0},
      {"first contact at 1.1 m/s", false, 1.1f, 0, 1, 3},
      {"0.9 m/s doubled by DamageFactor", false, 0.9f, 0, 2, 3},
      {"first contact ignores the impulse", false, 0.5f, 5000, 1, 0},
      {"sustained, impulse 0.9 scaled", true, 0.5f, 900, 1, 0},
      {"sustained, impulse 1.1 scaled", true, 0.5f, 1100, 1, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset();
    Build([&](test::DamageFixture& f) { f.damage->DamageFactor = row.factor; });
    test::EventWatcher<const DamageData&> hits(damage->OnDamageAction);
    damage->OnCollision(Report({0, 0, -row.speed}, {0, 0, row.impulse}, {0, 0.5f, 2}, {0, 0, -1}, 3),
                        row.stay);
    if (row.stay) {
      EXPECT_EQ(hits.Count(), 0u) << "sustained contacts wait for the next step";
      EXPECT_EQ(damage->DamageQueue.Count(), static_cast<size_t>(row.records));
      ctx.Step();
    }
    EXPECT_EQ(damage->DamageQueue.Count(), 0u);
    ASSERT_EQ(hits.Count(), static_cast<size_t>(row.records));
    for (const auto& call : hits.calls) EXPECT_FLOAT_EQ(std::get<0>(call).DamageMultiplier, 1.0f / 3);
    EXPECT_EQ(damage->bonus, row.records ? 1 : 0);
    EXPECT_EQ(VertsMoved(), row.records > 0);
  }
}

// A sustained contact whose scaled impulse beats its speed is aimed along the impulse; one whose
// speed wins uses the relative velocity and the contact normal. Either is turned round when it
// points away from the body centre, point by point.
TEST_F(VehicleDamage, SustainedContactsTakeTheStrongerMeasureAimedIntoTheBody) {
  struct Row {
    const char* what;
    Vector3 velocity, impulse, point, normal;
    Vector3 force, surfaceNormal;
  };
  const Row rows[] = {
      {"impulse at the front, turned round",
       {0, 0, -0.5f},
       {0, 0, 5000},
       {0, 0.5f, 2},
       {0, 0, -1},
       {0, 0, -5},
       {0, 0, -1}},
      {"impulse at the back, kept",
       {0, 0, -0.5f},
       {0, 0, 5000},
       {0, 0.5f, -2},
       {0, 0, -1},
       {0, 0, 5},
       {0, 0, 1}},
      {"speed at the front, turned round",
       {0, 0, 3},
       {0, 0, 1000},
       {0, 0.5f, 2},
       {0, 0, 1},
       {0, 0, -3},
       {0, 0, -1}},
      {"speed at the back, kept", {0, 0, 3}, {0, 0, 1000}, {0, 0.5f, -2}, {0, 0, 1}, {0, 0, 3}, {0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset();
    Build();
    test::EventWatcher<const DamageData&> hits(damage->OnDamageAction);
    damage->OnCollision(Report(row.velocity, row.impulse, row.point, row.normal), true);
    ctx.Step();
    ASSERT_EQ(hits.Count(), 1u);
    const DamageData& d = std::get<0>(hits.Last());
    EXPECT_NEAR(d.DamageForce.x, row.force.x, 1e-5f);
    EXPECT_NEAR(d.DamageForce.z, row.force.z, 1e-5f);
    EXPECT_NEAR(d.SurfaceNormal.z, row.surfaceNormal.z, 1e-6f);
    EXPECT_FLOAT_EQ(d.DamageMultiplier, 1);
  }
}

// Each damaging collision adds (bonus + 1) / 100 in whole numbers to the stored "score".
TEST_F(VehicleDamage, ScoreGrowsByTheCollisionCount) {
  struct Row {
    int earlier;  // damaging collisions before this one
    int added;
  };
  const Row rows[] = {{0, 0}, {98, 0}, {99, 1}, {198, 1}, {199, 2}, {249, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.earlier + 1);
    Reset();
    Build();
    prefs->SetInt("score", 40);
    damage->bonus = row.earlier;
    damage->OnCollision(Report({0, 0, -5}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
    EXPECT_EQ(prefs->GetInt("score"), 40 + row.added);
    EXPECT_EQ(damage->score, 40 + row.added);
    EXPECT_EQ(damage->bonus, row.earlier + 1);
    EXPECT_TRUE(ctx.log.Contains("score"));
  }
  // Below the gate nothing is counted at all.
  damage->OnCollision(Report({0, 0, -0.5f}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
  EXPECT_EQ(damage->bonus, 250);
}

// The vehicle the controller sits on, as the damage side sees it.
class StubVehicle : public engine::Component, public Zavrin::IDamageVehicle {
 public:
  bool DamageIsLocalVehicle() const override { return true; }
  bool DamageIsPlayerVehicle() const override { return player; }
  float DamageCurrentSpeed() const override { return 0; }
  int DamageVehicleDirection() const override { return 0; }
  bool DamageIsCar() const override { return true; }
  Zavrin::IGlassShardsSound* DamageGlassShardsSound() override { return nullptr; }
  void DamageOnCollisionEnter(const engine::Collision&) override {}
  bool player = false;
};

// Only the player's car earns score and logs it; a computer car's crash still counts in its own
// bonus and still dents it. A bare body with no vehicle on it scores as the player's would.
TEST_F(VehicleDamage, OnlyThePlayersVehicleScores) {
  struct Row {
    const char* what;
    bool hasVehicle;
    bool player;
    int added;
  };
  const Row rows[] = {
      {"the player's car", true, true, 1},
      {"a computer driver's car", true, false, 0},
      {"no vehicle at all", false, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset();
    Build([&](test::DamageFixture& f) {
      if (row.hasVehicle) f.car->AddComponent<StubVehicle>()->player = row.player;
    });
    prefs->SetInt("score", 40);
    damage->bonus = 99;  // the 100th damaging collision adds one
    damage->OnCollision(Report({0, 0, -5}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
    EXPECT_EQ(prefs->GetInt("score"), 40 + row.added);
    EXPECT_EQ(ctx.log.Count("] score"), row.added > 0 ? 1 : 0);
    EXPECT_EQ(damage->bonus, 100);
    EXPECT_TRUE(VertsMoved());
  }
}

// A light other body softens the hit by the square root of the mass ratio, up to a tenth of ours.
TEST_F(VehicleDamage, MassFactorOfTheOtherBody) {
  struct Row {
    float mass;
    bool kinematic;
    float factor;
  };
  const Row rows[] = {{40, false, 0.2f}, {50, false, 0.2236068f}, {100, false, 0.3162278f},
                      {110, false, 1},   {40, true, 1},           {5000, false, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mass);
    Reset();
    engine::RigidBody* other = nullptr;
    Build([&](test::DamageFixture& f) {
      other = f.ctx.Create("Other")->AddComponent<engine::RigidBody>();
      other->Owner().SetPosition({0, 0.5f, 10});
      other->mass = row.mass;
      other->isKinematic = row.kinematic;
      other->useGravity = false;
    });
    test::EventWatcher<const DamageData&> hits(damage->OnDamageAction);
    engine::Collision c = Report({0, 0, -5}, {}, {0, 0.5f, 2}, {0, 0, -1});
    c.rigidbody = other;
    damage->OnCollision(c, false);
    ASSERT_EQ(hits.Count(), 1u);
    EXPECT_NEAR(std::get<0>(hits.Last()).MassFactor, row.factor, 1e-6f);
  }
}

// A hit whose normal does not face its force, or whose strength is 0.02 or less, does nothing.
TEST_F(VehicleDamage, GlancingAndWeakHitsChangeNothing) {
  struct Row {
    const char* what;
    Vector3 point, normal;
    bool dents;
  };
  // D = -z. A point behind the centre on the line at cos 0.94 to D gives k = 0.06 x 0.3 = 0.018;
  // at cos 0.9 it gives 0.03.
  const Row rows[] = {
      {"head on", {0, 0.5f, 2}, {0, 0, -1}, true},
      {"normal across the force", {0, 0.5f, 2}, {1, 0, 0}, false},
      {"strength 0.018", {-0.3411744f, 0.5f, -0.94f}, {0, 0, -1}, false},
      {"strength 0.03", {-0.4358899f, 0.5f, -0.9f}, {0, 0, -1}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset();
    Build();
    test::EventWatcher<const DamageData&> hits(damage->OnDamageAction);
    DamageData d;
    d.DamagePoint = row.point;
    d.DamageForce = {0, 0, -40};
    d.SurfaceNormal = row.normal;
    damage->DoSetDamage(d);
    EXPECT_EQ(hits.Count(), row.dents ? 1u : 0u);
    EXPECT_EQ(damage->NeedFinalizeInThisFrame, row.dents);
    EXPECT_EQ(VertsMoved(), row.dents);
    ctx.Step();
    EXPECT_EQ(enginePart->Health < 100 || wheel->Health < 100, row.dents && row.point.z > 0);
  }
}

// The hit vector is capped at MaxCollisionMagnitude: the radius and the damage stop growing there.
TEST_F(VehicleDamage, ForceCapBoundsRadiusAndDamage) {
  struct Row {
    float force;
    float engineDamage;  // engine 0.5 m behind the hit
    float nearDamage;    // 2.9 m behind it
  };
  const Row rows[] = {
      {100, 50 * (1 - 0.25f / 9) * 0.6f, 50 * (1 - 8.41f / 9) * 0.6f},
      {50, 50 * (1 - 0.25f / 9) * 0.6f, 50 * (1 - 8.41f / 9) * 0.6f},
      {25, 25 * (1 - 0.25f / 2.25f) * 0.6f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.force);
    Reset();
    Zavrin::DamageableObject *near = nullptr, *far = nullptr;
    Build([&](test::DamageFixture& f) {
      engine::SceneObject* n = f.ctx.Create("Near", f.car);
      n->SetLocalPosition({0, 0.5f, 2 - 2.9f});
      near = n->AddComponent<Zavrin::DamageableObject>();
      engine::SceneObject* r = f.ctx.Create("Far", f.car);
      r->SetLocalPosition({0, 0.5f, 2 - 3.1f});
      far = r->AddComponent<Zavrin::DamageableObject>();
    });
    damage->DoSetDamage(FrontHit(row.force));
    ctx.Step();
    EXPECT_NEAR(100 - enginePart->Health, row.engineDamage, 1e-3f);
    EXPECT_NEAR(100 - near->Health, row.nearDamage, 1e-3f);
    EXPECT_EQ(far->Health, 100);
  }
}

// Two records of one step on the same part: the larger is applied, once, at finalisation.
TEST_F(VehicleDamage, TwoHitsOnOnePartApplyTheLargerOnce) {
  Build();
  test::EventWatcher<float> changes(enginePart->OnChangeHealthAction);
  // At the engine itself: damage = force x 0.6.
  damage->DamageQueue.Enqueue(FrontHit(8 / 0.6f, {0, 0.5f, 1.5f}));
  damage->DamageQueue.Enqueue(FrontHit(5 / 0.6f, {0, 0.5f, 1.5f}));
  ctx.Step();
  ASSERT_EQ(changes.Count(), 1u);
  EXPECT_NEAR(std::get<0>(changes.Last()), -8, 1e-4f);
  EXPECT_NEAR(enginePart->Health, 92, 1e-4f);
  EXPECT_EQ(damage->DamageableObjects.front().Damage, 0);
}

// A collider on the object of a deformed mesh takes that mesh at start; a collider alone keeps its
// own mesh until the first finalisation hands it the dented copy. The shared asset never changes.
TEST_F(VehicleDamage, CollidersFollowTheDentedMeshes) {
  engine::MeshCollider *shared = nullptr, *alone = nullptr;
  engine::Mesh* hullAsset = nullptr;
  Build([&](test::DamageFixture& f) {
    shared = f.body->AddComponent<engine::MeshCollider>();
    shared->convex = true;
    shared->sharedMesh = f.bodyMesh;
    hullAsset = f.AddMesh(Lattice(0.5f));
    alone = f.ctx.Create("Hull", f.car)->AddComponent<engine::MeshCollider>();
    alone->convex = true;
    alone->sharedMesh = hullAsset;
  });
  ASSERT_EQ(damage->DamageableMeshes.size(), 2u);
  EXPECT_EQ(shared->sharedMesh.Get(), DrawnBody());
  EXPECT_NE(DrawnBody(), bodyMesh) << "the body shows its own copy";
  EXPECT_EQ(alone->sharedMesh.Get(), hullAsset);
  const std::vector<Vector3> hullBefore = hullAsset->Vertices();

  damage->DoSetDamage(FrontHit(40));
  ctx.Step();
  engine::Mesh* hullCopy = damage->DamageableMeshes[1].Mesh.Get();
  EXPECT_EQ(alone->sharedMesh.Get(), hullCopy);
  EXPECT_NE(hullCopy, hullAsset);
  EXPECT_EQ(hullAsset->Vertices(), hullBefore);
  EXPECT_NE(hullCopy->Vertices(), hullBefore);
  EXPECT_EQ(shared->sharedMesh.Get(), DrawnBody());
  EXPECT_EQ(bodyMesh->Vertices(), Lattice()->Vertices());
}

// Collisions are dropped while more records than MaxDamageQueueCount wait; each step handles at
// most MaxContactPoints of them.
TEST_F(VehicleDamage, QueueCapAndRecordsPerStep) {
  Build([](test::DamageFixture& f) { f.damage->MaxDamageQueueCount = 6; });
  const engine::Collision push = Report({0, 0, -0.5f}, {0, 0, 5000}, {0, 0.5f, 2}, {0, 0, -1}, 3);
  damage->OnCollision(push, true);
  damage->OnCollision(push, true);
  damage->OnCollision(push, true);  // 6 waiting is not more than 6: taken
  EXPECT_EQ(damage->DamageQueue.Count(), 9u);
  damage->OnCollision(push, true);  // 9 waiting: dropped, not scored
  EXPECT_EQ(damage->DamageQueue.Count(), 9u);
  EXPECT_EQ(damage->bonus, 3);
  ctx.Step();
  EXPECT_EQ(damage->DamageQueue.Count(), 6u) << "three records a step";
  damage->OnCollision(push, true);
  EXPECT_EQ(damage->DamageQueue.Count(), 9u);
  EXPECT_EQ(damage->bonus, 4);
}

// A dent pushes the vertices near the hit inwards along the hit, by force x 0.6 x 0.01 x
// DeformMultiplier x fall-off (x noise); far vertices stay; the shown mesh gets them at finalisation.
TEST_F(VehicleDamage, DentsMoveNearVerticesInwards) {
  for (bool noise : {false, true}) {
    SCOPED_TRACE(noise ? "with noise" : "without noise");
    Reset();
    Build([&](test::DamageFixture& f) { f.damage->UseNoise = noise; });
    const Vector3 front{0, 0.5f, 2};
    size_t frontIndex = 0;
    for (size_t i = 0; i < Verts().size(); ++i)
      if ((Verts()[i] - front).Magnitude() < 1e-4f) frontIndex = i;
    damage->DoSetDamage(FrontHit(40));
    EXPECT_NE(DrawnBody()->Vertices(), Verts()) << "nothing is uploaded before the finalisation";
    ctx.Step();
    EXPECT_EQ(DrawnBody()->Vertices(), Verts());
    const float full = 40 * 0.6f * 0.01f * 0.3f;  // 0.072 m at the hit
    const float moved = front.z - Verts()[frontIndex].z;
    if (noise) {
      EXPECT_GE(moved, full * 0.5f);
      EXPECT_LE(moved, full * 1.5f);
      EXPECT_NE(moved, full);
    } else {
      EXPECT_NEAR(moved, full, 1e-6f);
    }
    const float radius = 3 * 40 / 50.0f;
    const auto& initial = damage->DamageableMeshes[0].InitialVerts;
    // The noise factor of each dented vertex: its shift over the shift the fall-off alone gives.
    float lowest = 10, highest = 0, sum = 0;
    int dented = 0;
    for (size_t i = 0; i < initial.size(); ++i) {
      const float d = (initial[i] - front).Magnitude();
      const Vector3 shift = Verts()[i] - initial[i];
      if (d >= radius) {
        EXPECT_EQ(shift, Vector3::Zero()) << i;
        continue;
      }
      EXPECT_LE(shift.z, 0) << i;
      EXPECT_EQ(shift.x, 0) << i;
      const float c = 1 - d * d / (radius * radius);
      if (c < 0.05f) continue;
      const float factor = -shift.z / (full * c);
      lowest = std::min(lowest, factor);
      highest = std::max(highest, factor);
      sum += factor;
      ++dented;
    }
    ASSERT_GT(dented, 50);
    if (noise) {
      // Perlin noise in 0..1 plus a half: factors in 0.5..1.5 around 1.
      EXPECT_GE(lowest, 0.5f - 1e-4f);
      EXPECT_LE(highest, 1.5f + 1e-4f);
      EXPECT_GT(highest - lowest, 0.2f);
      EXPECT_NEAR(sum / dented, 1, 0.15f);
    } else {
      EXPECT_NEAR(lowest, 1, 1e-3f);
      EXPECT_NEAR(highest, 1, 1e-3f);
    }
    EXPECT_LT(DrawnBody()->GetBounds().Max().z, 2);
  }
}

// Broken reports are refused whole, with the object named; nothing becomes NaN and nothing scores.
TEST_F(VehicleDamage, NonFiniteReportsAreRefused) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    engine::Collision report;
    bool stay;
  };
  const Row rows[] = {
      {"NaN impulse", Report({0, 0, -0.5f}, {0, 0, nan}, {0, 0.5f, 2}, {0, 0, -1}), true},
      {"infinite impulse", Report({0, 0, -0.5f}, {0, 0, inf}, {0, 0.5f, 2}, {0, 0, -1}), true},
      {"NaN velocity", Report({nan, 0, -5}, {}, {0, 0.5f, 2}, {0, 0, -1}), false},
      {"infinite velocity", Report({0, 0, -inf}, {}, {0, 0.5f, 2}, {0, 0, -1}), false},
      {"NaN contact", Report({0, 0, -5}, {}, {nan, 0.5f, 2}, {0, 0, -1}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Reset();
    Build();
    ctx.log.Clear();
    damage->OnCollision(row.report, row.stay);
    ctx.Step();
    EXPECT_TRUE(ctx.log.Contains("[Car]"));
    EXPECT_EQ(ctx.log.ErrorCount(), 1);
    EXPECT_EQ(damage->bonus, 0);
    EXPECT_FALSE(VertsMoved());
    EXPECT_EQ(enginePart->Health, 100);
    // The scene carries on: the next valid report dents as usual.
    damage->OnCollision(Report({0, 0, -5}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
    EXPECT_TRUE(VertsMoved());
    for (const Vector3& v : Verts()) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
  }
}

// Without a fall-off curve the controller says so, naming the car; collisions still score but
// dent nothing.
TEST_F(VehicleDamage, MissingFallOffCurveIsReported) {
  Build([](test::DamageFixture& f) { f.damage->DamageDistanceCurve = engine::AnimationCurve(); });
  EXPECT_TRUE(ctx.log.Contains("[Car] VehicleDamageController has no DamageDistanceCurve"));
  damage->OnCollision(Report({0, 0, -20}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
  ctx.Step();
  EXPECT_EQ(damage->bonus, 1);
  EXPECT_FALSE(VertsMoved());
  EXPECT_EQ(enginePart->Health, 100);
}

// An unreadable mesh is left out with its object named; with none left the fixed message follows.
TEST_F(VehicleDamage, UnreadableMeshIsLeftOut) {
  Build([](test::DamageFixture& f) { f.bodyMesh->SetReadable(false); });
  EXPECT_TRUE(ctx.log.Contains("[Body] mesh"));
  EXPECT_TRUE(ctx.log.Contains("cannot be read"));
  EXPECT_TRUE(
      ctx.log.Contains("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)"));
  EXPECT_TRUE(damage->DamageableMeshes.empty());
  // Parts still take damage.
  damage->OnCollision(Report({0, 0, -20}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
  EXPECT_LT(enginePart->Health, 100);
}

// A part destroyed while records wait is skipped; the others still take their share.
TEST_F(VehicleDamage, PartDestroyedBetweenRecordsIsSkipped) {
  Build();
  damage->DamageQueue.Enqueue(FrontHit(30));
  damage->DamageQueue.Enqueue(FrontHit(30));
  ctx.runtime.DestroyImmediate(engineObject);
  ctx.Step();
  EXPECT_LT(wheel->Health, 100);
  EXPECT_NE(wheelObject->LocalPosition(), wheel->InitialPos);
  for (const Vector3& v : Verts()) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
}

}  // namespace

namespace {

using engine::Vector3;

class VehicleDamageSetup : public test::DamageFixture {};

// Meshes strictly below an ignored node are left out, the node's own mesh is not; listed meshes are
// left out; inactive objects count only as movable parts.
TEST_F(VehicleDamageSetup, WhatIsCollectedAtStart) {
  engine::MeshFilter *own = nullptr, *below = nullptr, *listed = nullptr;
  Zavrin::MoveableDO* parked = nullptr;
  Build([&](test::DamageFixture& f) {
    engine::SceneObject* node = f.ctx.Create("Ignored", f.car);
    own = node->AddComponent<engine::MeshFilter>();
    own->SetSharedMesh(f.AddMesh(Lattice(0.5f)));
    engine::SceneObject* child = f.ctx.Create("Tyre", node);
    below = child->AddComponent<engine::MeshFilter>();
    below->SetSharedMesh(f.AddMesh(Lattice(0.5f)));
    engine::SceneObject* other = f.ctx.Create("Listed", f.car);
    listed = other->AddComponent<engine::MeshFilter>();
    listed->SetSharedMesh(f.AddMesh(Lattice(0.5f)));
    f.damage->IgnoreFindInChildsMeshesAndColliders = {node};
    f.damage->IgnoreDeformMeshes = {listed};
    engine::SceneObject* spare = f.ctx.Create("Spare", f.car);
    parked = spare->AddComponent<Zavrin::MoveableDO>();
    spare->SetActive(false);
  });
  std::vector<const engine::SceneObject*> nodes;
  for (const auto& record : damage->DamageableMeshes) nodes.push_back(record.Node.Get());
  EXPECT_EQ(nodes, (std::vector<const engine::SceneObject*>{body, &own->Owner()}));
  EXPECT_FALSE(below->HasOwnCopy()) << "never asked for its mesh";
  EXPECT_FALSE(listed->HasOwnCopy());
  EXPECT_EQ(damage->MoveObjects.size(), 2u) << "the wheel and the inactive spare";
  EXPECT_EQ(damage->MoveObjects.back().Get(), parked);
  EXPECT_EQ(damage->DamageableObjects.size(), 2u) << "the engine and the wheel, active ones only";
  EXPECT_NEAR(damage->LocalCenterPoint.y, 0.5f, 1e-4f);
  EXPECT_EQ(damage->InitialMass, 1000);
}

// The debug switch logs each damaging collision's measure and keeps the last contacts in a ring.
TEST_F(VehicleDamageSetup, DebugLogAndContactRing) {
  Build([](test::DamageFixture& f) { f.damage->EnableLogAndGizmo = true; });
  damage->OnCollision(Report({0, 0, -5}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
  EXPECT_TRUE(ctx.log.Contains("relativeVelocity 5"));
  damage->OnCollision(Report({0, 0, -0.5f}, {0, 0, 7000}, {0, 0.5f, 2}, {0, 0, -1}), true);
  EXPECT_TRUE(ctx.log.Contains("impuls 7"));
  EXPECT_EQ(damage->DebugContacts()[0].force, (Vector3{0, 0, -5}));
  EXPECT_NEAR(damage->DebugContacts()[1].force.z, -7, 1e-5f) << "turned into the body";
  EXPECT_NEAR(damage->DebugContacts()[1].normal.z, -1, 1e-6f);
  for (int i = 0; i < Zavrin::VehicleDamageController::kDebugContacts; ++i)
    damage->OnCollision(Report({0, 0, -3}, {}, {0, 0.5f, 2}, {0, 0, -1}), false);
  EXPECT_EQ(damage->DebugContacts()[1].force, (Vector3{0, 0, -3})) << "the ring wrapped round";
}

// CopySettings takes the tuning and a copy of the restore curve's keys, nothing else.
TEST_F(VehicleDamageSetup, CopySettingsTakesTheTuningOnly) {
  Build();
  Zavrin::VehicleDamageController other;
  other.DamageFactor = 2;
  other.MaxCollisionMagnitude = 30;
  other.MaxImpulseMagnitude = 20;
  other.MaxDeformRadiusInMaxMag = 4;
  other.DeformMultiplier = 0.7f;
  other.DamageDistanceCurve = engine::AnimationCurve::Linear(0, 0.5f, 1, 0);
  other.MaxContactPoints = 5;
  other.MaxDamageQueueCount = 50;
  other.UseNoise = false;
  other.NoiseSize = 3;
  other.CalculateNormals = false;
  other.MoveCarWhileRestoring = false;
  other.SmoothMeshRestore = true;
  other.SmoothRestoreSpeed = 5;
  other.SmoothRestoreCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  other.EnableLogAndGizmo = true;
  other.IgnoreDeformMeshes = {body->GetComponent<engine::MeshFilter>()};
  damage->CopySettings(other);
  EXPECT_EQ(damage->DamageFactor, 2);
  EXPECT_EQ(damage->MaxCollisionMagnitude, 30);
  EXPECT_EQ(damage->MaxImpulseMagnitude, 20);
  EXPECT_EQ(damage->MaxDeformRadiusInMaxMag, 4);
  EXPECT_EQ(damage->DeformMultiplier, 0.7f);
  EXPECT_EQ(damage->DamageDistanceCurve.Evaluate(0), 0.5f);
  EXPECT_EQ(damage->MaxContactPoints, 5);
  EXPECT_EQ(damage->MaxDamageQueueCount, 50);
  EXPECT_FALSE(damage->UseNoise);
  EXPECT_EQ(damage->NoiseSize, 3);
  EXPECT_FALSE(damage->CalculateNormals);
  EXPECT_FALSE(damage->MoveCarWhileRestoring);
  EXPECT_TRUE(damage->SmoothMeshRestore);
  EXPECT_EQ(damage->SmoothRestoreSpeed, 5);
  EXPECT_EQ(damage->SmoothRestoreCurve.Evaluate(0.5f), 0.5f);
  other.SmoothRestoreCurve.MoveKey(1, engine::Keyframe(1, 3));
  EXPECT_EQ(damage->SmoothRestoreCurve.Evaluate(1), 1) << "its own keys, not the other's";
  EXPECT_FALSE(damage->EnableLogAndGizmo);
  EXPECT_TRUE(damage->IgnoreDeformMeshes.empty());
  EXPECT_EQ(damage->DamageableMeshes.size(), 1u);
}

}  // namespace
