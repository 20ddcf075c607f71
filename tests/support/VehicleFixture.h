#pragma once
// A vehicle the way the game builds one: the reference car, a 1,200 kg box with a VehicleController,
// its body mesh and four Wheels on wheel colliders, each with a visual wheel (mesh, two child parts and
// a switched-off collider for when it comes off). Same layout as TestVehicle, so
// kTestVehicleRideHeight holds.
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
#include "tools/ReferenceCar.h"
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

// The reference car built as the game builds a vehicle (tools/ReferenceCar.h).
using WheeledVehicle = Zavrin::ReferenceCar;

// Body mesh: 1.8 x 1.0 x 4.2 centred 0.2 above the root. Visual wheels: 0.25 x 0.66 x 0.66 boxes
// 0.15 below each suspension top.
constexpr float kViewDrop = Zavrin::ReferenceCarLayout::kViewDrop;

template <typename TVehicle = Zavrin::VehicleController>
inline WheeledVehicle CreateWheeledVehicle(
    SceneTestContext& ctx, const engine::Vector3& position,
    const engine::Quaternion& rotation = engine::Quaternion::Identity(),
    const std::type_identity_t<std::function<void(TVehicle&)>>& configure = {}) {
  static_assert(std::is_base_of_v<Zavrin::VehicleController, TVehicle>);
  Zavrin::ReferenceCarOptions options;
  options.viewParts = true;
  Zavrin::AddReferenceCarMeshes(ctx.assets, "vehicle", options);
  engine::Runtime& runtime = ctx.runtime;
  runtime.BeginConstruction();
  TVehicle* typed = nullptr;
  WheeledVehicle v =
      Zavrin::BuildReferenceCar(ctx.Scene(), position, rotation, options, [&](engine::SceneObject& root) {
        typed = root.AddComponent<TVehicle>();
        return typed;
      });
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
