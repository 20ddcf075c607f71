#pragma once
// The player camera rig on a test car: a rig built in code (root, yaw pivot, pitch pivot, mount, one
// marker pair per preset), a car whose motion the test sets, a preference store in a temporary file
// and the settings the rig reads its camera template from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/Template.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/Settings.h"
#include "player/CameraController.h"
#include "player/CameraPreset.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace test {

// A car whose velocity, gear and boost the test holds: each physics step it is put back to the held
// motion and only the vehicle base measures speed, drift angle and ground contact from it.
class HeldCar : public Zavrin::CarController {
 public:
  bool hold = true;
  engine::Vector3 velocity;
  int gear = 1;
  bool boost = false;
  float acceleration = 0;

  void PerPhysicsStep() override {
    if (!hold) {
      CarController::PerPhysicsStep();
      return;
    }
    RB()->SetVelocity(velocity);
    RB()->SetAngularVelocity(engine::Vector3::Zero());
    _CurrentGear = gear;
    inBoost_ = boost;
    currentAcceleration_ = acceleration;
    VehicleController::PerPhysicsStep();
  }
};

// A chase preset with its two poses, as the markers give them.
struct PresetPose {
  engine::Vector3 minPosition{0, 2, -6};
  float minPitch = 10;
  engine::Vector3 maxPosition{0, 6, -14};
  float maxPitch = 30;
};

class CameraRigFixture : public ::testing::Test {
 protected:
  CameraRigFixture() {
    engine::RegisterEngineTypes();  // template copies need the engine components
    Zavrin::RegisterGameTypes();
    AddGameSettings(ctx);
    resources = ctx.assets.Add("ResourcesSettings", std::make_unique<Zavrin::ResourcesSettings>());
    static_cast<engine::AssetStore&>(ctx.assets).LoadByName<Zavrin::Settings>("Settings")->ResourcesSettings =
        resources;
    prefsPath = std::filesystem::temp_directory_path() /
                ("zavrin-camera-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsPath);
    prefs = std::make_unique<engine::PreferenceStore>(prefsPath.string());
    engine::PreferenceStore::SetCurrent(prefs.get());
  }
  ~CameraRigFixture() override {
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs.reset();
    std::filesystem::remove(prefsPath);
  }

  static Zavrin::CameraPreset Chase(const std::string& name) {
    Zavrin::CameraPreset p;
    p.PresetName = name;
    p.EnableShake = false;
    return p;
  }
  static Zavrin::CameraPreset FirstPerson() {
    Zavrin::CameraPreset p;
    p.PresetName = "driver";
    p.IsFirstPerson = true;
    p.EnableShake = false;
    return p;
  }

  // The rig with its presets; `poses[i]` gives the markers of preset i (first-person presets get
  // none). `configure` runs before the rig's OnCreate.
  Zavrin::CameraController* BuildRig(std::vector<Zavrin::CameraPreset> presets,
                                     const std::vector<PresetPose>& poses = {},
                                     const std::function<void(Zavrin::CameraController&)>& configure = {}) {
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("CameraRig");
    auto* rig = root->AddComponent<Zavrin::CameraController>();
    yaw = ctx.Create("HorizontalRotation", root);
    pitch = ctx.Create("VerticalRotation", yaw);
    mount = ctx.Create("CameraParentTransform", pitch);
    rig->HorizontalRotation = yaw;
    rig->VerticalRotation = pitch;
    rig->CameraParentTransform = mount;
    for (size_t i = 0; i < presets.size(); ++i) {
      if (presets[i].IsFirstPerson) continue;
      const PresetPose pose = i < poses.size() ? poses[i] : PresetPose{};
      engine::SceneObject* min = ctx.Create("min " + std::to_string(i), pitch);
      min->SetLocalPosition(pose.minPosition);
      min->SetLocalRotation(engine::Quaternion::Euler(pose.minPitch, 0, 0));
      engine::SceneObject* max = ctx.Create("max " + std::to_string(i), pitch);
      max->SetLocalPosition(pose.maxPosition);
      max->SetLocalRotation(engine::Quaternion::Euler(pose.maxPitch, 0, 0));
      presets[i].MinCameraLocalPosition = min;
      presets[i].MaxCameraLocalPosition = max;
    }
    rig->CameraPresets = std::move(presets);
    if (configure) configure(*rig);
    ctx.runtime.EndConstruction();
    return rig;
  }

  // The test car, parked on a floor or floating without gravity (never grounded), its nose turned
  // `heading` degrees from +z about world up.
  HeldCar* BuildCar(bool onFloor = true, const std::function<void(HeldCar&)>& configure = {},
                    float heading = 0) {
    if (onFloor) {
      AddGroundDetection(ctx);
      AddFloor(ctx);
    }
    const engine::Vector3 at =
        onFloor ? engine::Vector3{0, kTestVehicleRideHeight, 0} : engine::Vector3{0, 50, 0};
    car = CreateWheeledVehicle<HeldCar>(ctx, at, engine::Quaternion::Euler(0, heading, 0), configure);
    if (!onFloor) car.body->useGravity = false;
    return static_cast<HeldCar*>(car.vehicle);
  }

  // A camera already in the scene, tagged as the main one.
  engine::Camera* AddSceneCamera(float fieldOfView = 40) {
    engine::SceneObject* o = ctx.Create("Scene Camera");
    o->SetTag("MainCamera");
    auto* camera = o->AddComponent<engine::Camera>();
    camera->fieldOfView = fieldOfView;
    return camera;
  }

  // Frames of one fixed step each (0.02 s).
  void Frames(int n) { ctx.Step(n); }

  SceneTestContext ctx;
  Zavrin::ResourcesSettings* resources = nullptr;
  std::filesystem::path prefsPath;
  std::unique_ptr<engine::PreferenceStore> prefs;
  WheeledVehicle car;
  engine::SceneObject* yaw = nullptr;
  engine::SceneObject* pitch = nullptr;
  engine::SceneObject* mount = nullptr;
};

}  // namespace test
