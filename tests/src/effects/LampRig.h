#pragma once
// A car with lamps as the car generator wires them: each lamp a glass part with its own renderer
// (unlit glass in slot 0, lit glass to swap in) and a spot or point light that shines while lit.
// The car's own step is switched off, so a test sets its pedals and gear by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bootstrap/GameTypes.h"
#include "effects/CarLighting.h"
#include "effects/LightObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace test {

// The car with the pedal state open to the test.
class PedalCar : public Zavrin::CarController {
 public:
  void SetBrake(float brake) { currentBrake_ = brake; }
};

class LampRig : public ::testing::Test {
 protected:
  LampRig() {
    Zavrin::RegisterGameTypes();
    AddGameSettings(ctx);
    unlit = ctx.assets.Add("materials/LampGlass.json", std::make_unique<engine::Material>());
    lit = ctx.assets.Add("materials/LampLit.json", std::make_unique<engine::Material>());
    lit->emission = {1.0f, 0.1f, 0.05f, 1.0f};
    broken = ctx.assets.Add("materials/LampBroken.json", std::make_unique<engine::Material>());
    mesh = ctx.assets.Add("meshes/Lamp.json", engine::PrimitiveMeshes::Box({0.2f, 0.1f, 0.05f}));
  }

  // A car at rest in the air, its own physics step off.
  PedalCar* AddCar(const std::string& name) {
    WheeledVehicle v =
        CreateWheeledVehicle<PedalCar>(ctx, {0, 50, 0}, engine::Quaternion::Identity(), [](PedalCar& car) {
          car.Gearbox.GearsRatio = {3, 2, 1};
        });
    v.root->SetName(name);
    v.body->isKinematic = true;
    auto* car = static_cast<PedalCar*>(v.vehicle);
    car->SetEnabled(false);
    return car;
  }

  // A lamp under `parent` (made inside a construction batch, like a car from its template).
  Zavrin::LightObject* AddLamp(engine::SceneObject* parent, Zavrin::CarLightType type, bool soft = false,
                               bool withRenderer = true) {
    engine::SceneObject* o = ctx.Create("lamp", parent);
    if (withRenderer) {
      o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
      o->AddComponent<engine::MeshRenderer>()->materials = {unlit};
    }
    auto* lamp = o->AddComponent<Zavrin::LightObject>();
    lamp->CarLightType = type;
    lamp->OnLightMaterial = lit;
    lamp->BrokenGlassMaterial = broken;
    lamp->IsSoftSwitch = soft;
    engine::SceneObject* beam = ctx.Create("beam", o);
    auto* light = beam->AddComponent<engine::Light>();
    light->type = engine::LightType::Spot;
    lamp->LightGO = light;
    return lamp;
  }

  // Whether the lamp shows lit: the lit glass in its slot and its light shining.
  static bool Shows(const Zavrin::LightObject& lamp) {
    const engine::MeshRenderer* r = lamp.Renderer();
    const bool glass = r && r->materials[0].Get() == lamp.OnLightMaterial.Get();
    const bool light = lamp.LightGO.Get()->Enabled();
    EXPECT_EQ(glass, light) << "glass and light disagree";
    return glass && light;
  }

  SceneTestContext ctx;
  engine::Material* unlit = nullptr;
  engine::Material* lit = nullptr;
  engine::Material* broken = nullptr;
  engine::Mesh* mesh = nullptr;
};

}  // namespace test
