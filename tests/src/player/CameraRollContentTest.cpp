// The shipped camera rig on shipped cars that roll over: thrown into a barrel roll, landing on the
// roof or the side, then put back with the reset key. A player expects the horizon to stay level
// through all of it and the camera never to end up inside the car.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/Camera.h"
#include "player/CameraController.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kRadToDeg = 57.2957795f;

// How far the picture's horizon leans: the angle between the camera's right axis and the level.
float HorizonTilt(const engine::SceneObject& camera) {
  const Vector3 right = camera.Right();
  return std::asin(std::min(1.0f, std::abs(right.y) / right.Magnitude())) * kRadToDeg;
}

// Whether `point` lies inside the car's bounds (in the car's own frame).
bool InsideCar(const Zavrin::CarController& car, const Vector3& point) {
  const Vector3 local = car.Owner().InverseTransformPoint(point);
  const engine::Bounds& b = car.Bounds();
  const Vector3 d = local - b.center;
  return std::abs(d.x) < b.extents.x && std::abs(d.y) < b.extents.y && std::abs(d.z) < b.extents.z;
}

struct RollCase {
  const char* name;
  const char* car;
  Vector3 start;     // where the car's root is put, metres
  Vector3 attitude;  // its Euler angles then, degrees (pitch, yaw, roll)
  Vector3 velocity;  // m/s
  Vector3 spin;      // rad/s, world axes
  bool endsOffItsWheels;
  bool wallBehind = false;  // a wall across, just behind the car's tail
};

class CameraRollContent : public ::testing::TestWithParam<RollCase> {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    // A floor and a barrier beside the car's path: the obstacle probe sees both.
    test::AddFloor(ctx);
    engine::SceneObject* wall = ctx.Create("barrier");
    wall->SetPosition({-4.5f, 0.5f, 20});
    wall->AddComponent<engine::BoxCollider>()->size = {0.6f, 1, 80};
    const std::string path = std::string("templates/cars/") + GetParam().car + ".json";
    engine::Template* carTemplate = store.Load<engine::Template>(path);
    ASSERT_NE(carTemplate, nullptr) << path;
    ctx.runtime.BeginConstruction();
    engine::SceneObject* carObject = engine::Instantiate(*carTemplate, {0, 0.05f, 0}, Quaternion::Identity());
    car = carObject->GetComponent<Zavrin::CarController>();
    ctx.runtime.EndConstruction();
    ASSERT_NE(car, nullptr);
    engine::Template* rigTemplate = store.Load<engine::Template>("templates/CameraRig.json");
    ASSERT_NE(rigTemplate, nullptr);
    rig = engine::Instantiate(*rigTemplate)->GetComponent<Zavrin::CameraController>();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(rig->Initialize(car));
    ctx.Simulate(1);
  }

  // Runs `seconds` of frames, checking the picture at each.
  void Watch(double seconds, const char* phase) {
    const int n = static_cast<int>(seconds / engine::Time::FixedDeltaTime() + 0.5);
    for (int i = 0; i < n; ++i) {
      ctx.Step();
      const engine::SceneObject& camera = rig->MainCamera->Owner();
      worstTilt = std::max(worstTilt, HorizonTilt(camera));
      if (HorizonTilt(camera) > 5 && tiltReport.empty())
        tiltReport = std::string(phase) + " frame " + std::to_string(i) + ": " +
                     std::to_string(HorizonTilt(camera)) + " degrees";
      if (InsideCar(*car, camera.Position()) && insideReport.empty())
        insideReport = std::string(phase) + " frame " + std::to_string(i);
    }
  }

  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  Zavrin::CarController* car = nullptr;
  Zavrin::CameraController* rig = nullptr;
  float worstTilt = 0;
  std::string tiltReport, insideReport;
};

TEST_P(CameraRollContent, HorizonStaysLevelAndCameraOutsideThroughARollAndAReset) {
  const RollCase& c = GetParam();
  engine::RigidBody* body = car->RB();
  ASSERT_NE(body, nullptr);
  if (c.wallBehind) {
    engine::SceneObject* wall = ctx.Create("wall behind");
    const float tail = car->Owner().Position().z + car->Bounds().center.z - car->Bounds().extents.z;
    wall->SetPosition({0, 1, tail - 0.35f});
    wall->AddComponent<engine::BoxCollider>()->size = {12, 2, 0.6f};
  }
  body->SetPosition(c.start);
  body->SetRotation(Quaternion::Euler(c.attitude.x, c.attitude.y, c.attitude.z));
  body->SetVelocity(c.velocity);
  body->SetAngularVelocity(c.spin);
  Watch(6, "roll");
  if (c.endsOffItsWheels) {
    EXPECT_LT(Vector3::Dot(car->Owner().Up(), Vector3::Up()), 0.5f) << "the car did not end up rolled over";
  }
  car->ResetVehicle();
  EXPECT_GT(Vector3::Dot(car->Owner().Up(), Vector3::Up()), 0.95f) << "reset stood the car up";
  Watch(1.5, "reset");
  EXPECT_LE(worstTilt, 5.0f) << tiltReport;
  EXPECT_TRUE(insideReport.empty()) << "camera inside the car's bounds at " << insideReport;
}

// However the view was turned when the reset key goes down (here: upside down, as a roll over a
// barrier top can leave it), it is level behind the car from the next frame on.
TEST_P(CameraRollContent, ResetPutsTheViewLevelBehindTheCarAtOnce) {
  rig->Owner().SetRotation(Quaternion::AngleAxis(170, car->Owner().Forward()) * car->Owner().Rotation());
  car->ResetVehicle();
  Watch(1, "after reset");
  EXPECT_LE(worstTilt, 2.0f) << tiltReport;
  const Vector3 look = rig->MainCamera->Owner().Forward();
  EXPECT_GT(Vector3::Dot(look, car->Owner().Forward()), 0.9f) << "the camera looks the way the car faces";
}

// The barrier's face is at x = -4.2. Cars: their root is where the tyres touch.
INSTANTIATE_TEST_SUITE_P(
    Cars, CameraRollContent,
    ::testing::Values(
        // Thrown into a barrel roll at 60 km/h, landing on the roof.
        RollCase{
            "HatchbackOnItsRoof", "Hatchback", {0, 1.3f, 0}, {0, 0, 120}, {0, 2, 16.7f}, {0, 0, 3}, true},
        RollCase{"SupercarOnItsRoof", "Supercar", {0, 1.3f, 0}, {0, 0, 150}, {0, 1, 16.7f}, {0, 0, 2}, true},
        // Lying on its side with the underbody against the barrier: the wheels touch its face.
        RollCase{
            "VanOnItsSideAtTheBarrier", "Van", {-4.1f, 1.1f, 10}, {0, 0, -90}, {0, 0, 0}, {0, 0, 0}, true},
        // Flipping end over end: for a moment the car points straight down, then straight up.
        RollCase{"SupercarEndOverEnd", "Supercar", {0, 3, 0}, {85, 0, 0}, {0, 3, 8}, {4, 0, 0}, false},
        // Standing with its tail against a wall: the obstacle probe stops right at the bumper.
        RollCase{"HatchbackBackedOntoAWall",
                 "Hatchback",
                 {0, 0.05f, 0},
                 {0, 0, 0},
                 {0, 0, -0.5f},
                 {0, 0, 0},
                 false,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
