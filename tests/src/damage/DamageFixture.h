#pragma once
// A small vehicle for the damage tests: a 2 x 1 x 4 m lattice of body vertices on a child node, an
// engine part near the front, a movable wheel at the front right, a rigid body of 1,000 kg without
// gravity, and a linear fall-off curve (1 at the hit, 0 at the dent radius). The body centre is
// (0, 0.5, 0); the front face is at z = 2. A preference store in a temporary file takes the score.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "support/SceneTestContext.h"

namespace test {

class DamageFixture : public ::testing::Test {
 public:
  DamageFixture() {
    prefsPath = std::filesystem::temp_directory_path() /
                ("zavrin-damage-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsPath);
    prefs = std::make_unique<engine::PreferenceStore>(prefsPath.string());
    engine::PreferenceStore::SetCurrent(prefs.get());
  }
  ~DamageFixture() override {
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs.reset();
    std::filesystem::remove(prefsPath);
  }

  static std::unique_ptr<engine::Mesh> Lattice(float step = 0.25f) {
    auto mesh = std::make_unique<engine::Mesh>();
    std::vector<engine::Vector3> v;
    for (float x = -1; x <= 1.001f; x += step)
      for (float y = 0; y <= 1.001f; y += step)
        for (float z = -2; z <= 2.001f; z += step) v.push_back({x, y, z});
    mesh->SetVertices(v);
    mesh->RecalculateBounds();
    return mesh;
  }

  engine::Mesh* AddMesh(std::unique_ptr<engine::Mesh> mesh) {
    return ctx.assets.Add("mesh" + std::to_string(++meshes), std::move(mesh));
  }
  // Back to an empty scene and an empty store, for the next row of a table.
  void Reset() {
    ctx.Scene().Clear();
    prefs->DeleteAll();
    ctx.log.Clear();
  }

  // Builds the vehicle; `configure` sets the controller's fields before it starts.
  template <typename F>
  void Build(F configure) {
    ctx.runtime.BeginConstruction();
    car = ctx.Create("Car");
    rb = car->AddComponent<engine::RigidBody>();
    rb->mass = 1000;
    rb->useGravity = false;
    damage = car->AddComponent<Zavrin::VehicleDamageController>();
    damage->DamageDistanceCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    damage->UseNoise = false;
    damage->SmoothMeshRestore = false;
    body = ctx.Create("Body", car);
    bodyMesh = AddMesh(Lattice());
    body->AddComponent<engine::MeshFilter>()->SetSharedMesh(bodyMesh);
    engineObject = ctx.Create("Engine", car);
    engineObject->SetLocalPosition({0, 0.5f, 1.5f});
    enginePart = engineObject->AddComponent<Zavrin::DamageableObject>();
    wheelObject = ctx.Create("Wheel", car);
    wheelObject->SetLocalPosition({1, 0.3f, 1.5f});
    wheel = wheelObject->AddComponent<Zavrin::MoveableDO>();
    configure(*this);
    ctx.runtime.EndConstruction();
    ctx.Step();
  }
  void Build() {
    Build([](DamageFixture&) {});
  }

  engine::Mesh* DrawnBody() const { return body->GetComponent<engine::MeshFilter>()->SharedMesh(); }
  const std::vector<engine::Vector3>& Verts() const { return damage->DamageableMeshes.at(0).Verts; }

  // A report as the car sees it, with `points` contacts at `point` (each nudged 1 cm sideways).
  static engine::Collision Report(engine::Vector3 relativeVelocity, engine::Vector3 impulse,
                                  engine::Vector3 point, engine::Vector3 normal, int points = 1) {
    engine::Collision c;
    c.relativeVelocity = relativeVelocity;
    c.impulse = impulse;
    c.contactCount = points;
    for (int i = 0; i < points; ++i) {
      c.contacts[i].point = point + engine::Vector3{0.01f * static_cast<float>(i), 0, 0};
      c.contacts[i].normal = normal;
    }
    return c;
  }
  // A head-on hit on the front face, aimed at the centre.
  static Zavrin::DamageData FrontHit(float force, engine::Vector3 point = {0, 0.5f, 2}) {
    Zavrin::DamageData d;
    d.DamagePoint = point;
    d.DamageForce = {0, 0, -force};
    d.SurfaceNormal = {0, 0, -1};
    return d;
  }

  SceneTestContext ctx;
  int meshes = 0;
  std::filesystem::path prefsPath;
  std::unique_ptr<engine::PreferenceStore> prefs;
  engine::SceneObject* car = nullptr;
  engine::SceneObject* body = nullptr;
  engine::SceneObject* engineObject = nullptr;
  engine::SceneObject* wheelObject = nullptr;
  engine::RigidBody* rb = nullptr;
  engine::Mesh* bodyMesh = nullptr;
  Zavrin::VehicleDamageController* damage = nullptr;
  Zavrin::DamageableObject* enginePart = nullptr;
  Zavrin::MoveableDO* wheel = nullptr;
};

}  // namespace test
