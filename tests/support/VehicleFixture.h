#pragma once
// A vehicle the way the game builds one: a 1,200 kg box with a VehicleController, its body mesh and
// four Wheels on wheel colliders, each with a visual wheel (mesh, two child parts and a switched-off
// collider for when it comes off). Same layout as TestVehicle, so kTestVehicleRideHeight holds.
// Also the surroundings the vehicle reads: the settings asset, a ground detection and a floor.
// The vehicle component may be any VehicleController (a car); `configure` sets it up before its
// OnCreate runs, while the whole vehicle is already built.
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/MeshFilter.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "foundation/GameSettings.h"
#include "foundation/Settings.h"
#include "ground/GroundDetection.h"
#include "support/SceneTestContext.h"
#include "support/TestVehicle.h"
#include "vehicles/ICarControl.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace test {

// A driver whose six values a test sets by hand.
class ScriptedCarControl : public engine::Component, public Zavrin::ICarControl {
 public:
  float acceleration = 0;
  float brakeReverse = 0;
  float horizontal = 0;
  float pitch = 0;
  bool handBrake = false;
  bool boost = false;

  float Acceleration() const override { return acceleration; }
  float BrakeReverse() const override { return brakeReverse; }
  float Horizontal() const override { return horizontal; }
  float Pitch() const override { return pitch; }
  bool HandBrake() const override { return handBrake; }
  bool Boost() const override { return boost; }
};

struct WheeledVehicle {
  engine::SceneObject* root = nullptr;
  engine::RigidBody* body = nullptr;
  Zavrin::VehicleController* vehicle = nullptr;
  engine::MeshRenderer* bodyRenderer = nullptr;
  std::array<Zavrin::Wheel*, 4> wheels{};  // front left, front right, rear left, rear right
  std::array<engine::WheelCollider*, 4> colliders{};
  std::array<engine::SceneObject*, 4> views{};
};

// Body mesh: 1.8 x 1.0 x 4.2 centred 0.2 above the root. Visual wheels: 0.25 x 0.66 x 0.66 boxes
// 0.15 below each suspension top.
constexpr float kViewDrop = 0.15f;

template <typename TVehicle = Zavrin::VehicleController>
inline WheeledVehicle CreateWheeledVehicle(
    SceneTestContext& ctx, const engine::Vector3& position,
    const engine::Quaternion& rotation = engine::Quaternion::Identity(),
    const std::type_identity_t<std::function<void(TVehicle&)>>& configure = {}) {
  static_assert(std::is_base_of_v<Zavrin::VehicleController, TVehicle>);
  engine::Mesh* bodyMesh =
      ctx.assets.Add("meshes/vehicle body", engine::PrimitiveMeshes::Box({1.8f, 1.0f, 4.2f}));
  engine::Mesh* wheelMesh =
      ctx.assets.Add("meshes/vehicle wheel", engine::PrimitiveMeshes::Box({0.25f, 0.66f, 0.66f}));
  engine::Runtime& runtime = ctx.runtime;
  runtime.BeginConstruction();
  WheeledVehicle v;
  v.root = ctx.Create("car");
  v.root->SetPositionAndRotation(position, rotation);
  v.body = v.root->AddComponent<engine::RigidBody>();
  v.body->mass = 1200;
  v.body->allowSleeping = false;
  v.root->AddComponent<engine::BoxCollider>()->size = {1.8f, 1.0f, 4.2f};
  TVehicle* typed = v.root->AddComponent<TVehicle>();
  v.vehicle = typed;
  v.vehicle->VehicleName = "test car";
  v.vehicle->COM = ctx.Create("COM", v.root);

  engine::SceneObject* shell = ctx.Create("body", v.root);
  shell->SetLocalPosition({0, 0.2f, 0});
  shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(bodyMesh);
  v.bodyRenderer = shell->AddComponent<engine::MeshRenderer>();

  const engine::Vector3 tops[4] = {
      {-0.8f, -0.3f, 1.35f}, {0.8f, -0.3f, 1.35f}, {-0.8f, -0.3f, -1.35f}, {0.8f, -0.3f, -1.35f}};
  const char* names[4] = {"wheel FL", "wheel FR", "wheel RL", "wheel RR"};
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject* o = ctx.Create(names[i], v.root);
    o->SetLocalPosition(tops[i]);
    auto* c = o->AddComponent<engine::WheelCollider>();
    c->radius = 0.33f;
    c->mass = 20;
    c->suspensionDistance = 0.3f;
    c->suspensionSpring = {35000, 6000, 0.5f};
    v.colliders[i] = c;

    engine::SceneObject* view = ctx.Create("view", o);
    view->SetLocalPosition({0, -kViewDrop, 0});
    view->AddComponent<engine::MeshFilter>()->SetSharedMesh(wheelMesh);
    view->AddComponent<engine::MeshRenderer>();
    auto* loose = view->AddComponent<engine::SphereCollider>();
    loose->radius = 0.33f;
    loose->SetEnabled(false);
    ctx.Create("rim", view);
    ctx.Create("valve", view)->SetLocalRotation(engine::Quaternion::AngleAxis(90, engine::Vector3::Right()));
    v.views[i] = view;

    auto* w = o->AddComponent<Zavrin::Wheel>();
    const bool front = i < 2;
    w->SteerPercent = front ? 1.0f : 0.0f;
    w->DriveWheel = !front;
    w->HandBrakeWheel = !front;
    w->MaxBrakeTorque = 1000;
    w->WheelView = view;
    v.wheels[i] = w;
    v.vehicle->Wheels.emplace_back(w);
  }
  for (int i = 0; i < 4; ++i) v.wheels[i]->AntiRollWheel = v.wheels[i ^ 1];
  if (configure) configure(*typed);
  runtime.EndConstruction();
  return v;
}

// The settings asset the vehicle reads its detection layer and speed units from.
inline Zavrin::GameSettings* AddGameSettings(SceneTestContext& ctx, int aiLayer = 9) {
  auto* game = ctx.assets.Add("GameSettings", std::make_unique<Zavrin::GameSettings>());
  game->LayerForAiDetection = aiLayer;
  auto* settings = ctx.assets.Add("Settings", std::make_unique<Zavrin::Settings>());
  settings->GameSettings = game;
  return game;
}

inline Zavrin::GroundConfig MakeGroundConfig(Zavrin::GroundType type, float stiffness) {
  Zavrin::GroundConfig c;
  c.GroundType = type;
  c.WheelStiffness = stiffness;
  return c;
}

// Asphalt (the default, stiffness 1) and sand (0.5).
inline Zavrin::GroundDetection* AddGroundDetection(SceneTestContext& ctx) {
  ctx.runtime.BeginConstruction();
  auto* d = ctx.Add<Zavrin::GroundDetection>("ground detection");
  d->Configs = {MakeGroundConfig(Zavrin::GroundType::Asphalt, 1.0f),
                MakeGroundConfig(Zavrin::GroundType::Sand, 0.5f)};
  ctx.runtime.EndConstruction();
  return d;
}

// A flat static floor with its top at y = 0.
inline engine::SceneObject* AddFloor(SceneTestContext& ctx) {
  engine::SceneObject* o = ctx.Create("floor");
  o->SetPosition({0, -0.5f, 0});
  o->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  return o;
}

}  // namespace test
