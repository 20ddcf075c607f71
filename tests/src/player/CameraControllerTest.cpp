// The player camera rig: preset cycling and its stored choice, the pose for the car's size, the
// automatic yaw from the drift angle and in reverse, the rig's tilt, jump look and look-ahead, fixed-axis
// presets, the first-person head, the obstacle probe (also while gliding), the field of view with speed
// and boost, the speed shake, its subscriptions, and finding, making or borrowing the main camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CameraRigFixture.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/FreeCamera.h"
#include "player/CarControllerInput.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::CameraController;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraRigTest : public test::CameraRigFixture {};

// --- presets and the stored choice ---

TEST_F(CameraRigTest, CyclingPresetsStoresEachChoiceUnderThePlayerKey) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  // Three chase presets told apart by their min pose height (the test car is below every min size).
  std::vector<test::PresetPose> poses(3);
  for (int i = 0; i < 3; ++i) poses[i].minPosition = {0, 1.0f + i, -6};
  CameraController* rig = BuildRig({Chase("near"), Chase("mid"), Chase("far")}, poses);
  auto* input = ctx.Add<Zavrin::CarControllerInput>("input");
  rig->UserControl = input;
  ASSERT_TRUE(rig->Initialize(heldCar));
  Frames(1);  // the rig's start subscribes to the change-view command
  EXPECT_EQ(rig->ActivePresetIndex, 0);
  EXPECT_EQ(rig->PresetPreferenceKey(), "CameraIndex0");

  const int expected[] = {1, 2, 0};  // wraps after the last preset
  for (int want : expected) {
    input->ChangeView();
    EXPECT_EQ(rig->ActivePresetIndex, want);
    EXPECT_EQ(prefs->GetInt("CameraIndex0", -1), want);
    Frames(150);  // the glide to the new pose settles
    EXPECT_NEAR(mount->LocalPosition().y, 1.0f + want, 1e-3f);
  }
}

TEST_F(CameraRigTest, StoredChoiceIsRestoredWhenTheSceneStartsAgain) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  std::vector<test::PresetPose> poses(3);
  for (int i = 0; i < 3; ++i) poses[i].minPosition = {0, 1.0f + i, -6};
  struct Row {
    int stored;
    int active;
  };
  const Row rows[] = {
      {2, 2},   // the last preset
      {7, 1},   // a list shortened since: wrapped into range (7 mod 3)
      {-1, 2},  // a broken value wraps the same way
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    prefs->SetInt("CameraIndex0", r.stored);
    CameraController* rig = BuildRig({Chase("near"), Chase("mid"), Chase("far")}, poses);
    ASSERT_TRUE(rig->Initialize(heldCar));
    EXPECT_EQ(rig->ActivePresetIndex, r.active);
    // Binding snaps the mount to the restored preset at once.
    EXPECT_NEAR(mount->LocalPosition().y, 1.0f + r.active, 1e-5f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

TEST_F(CameraRigTest, FirstPersonIsSkippedOnACarWithoutAnEyePoint) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  CameraController* rig = BuildRig({Chase("chase"), FirstPerson(), Chase("far")});
  ASSERT_TRUE(rig->Initialize(heldCar));
  rig->SetNextCamera();
  EXPECT_EQ(rig->ActivePresetIndex, 2);
  EXPECT_EQ(prefs->GetInt("CameraIndex0", -1), 2);
}

TEST_F(CameraRigTest, FirstPersonSitsAtTheEyePoint) {
  AddSceneCamera();
  engine::SceneObject* eye = nullptr;
  test::HeldCar* heldCar = BuildCar(true, [&](test::HeldCar& c) {
    eye = ctx.Create("eye", &c.Owner());
    eye->SetLocalPosition({-0.4f, 0.9f, 0.2f});
    c.FirstPersonCameraPos = eye;
  });
  CameraController* rig = BuildRig({Chase("chase"), FirstPerson()});
  ASSERT_TRUE(rig->Initialize(heldCar));
  rig->SetNextCamera();
  Frames(200);
  EXPECT_FALSE(rig->SoftMoveCameraCoroutine);  // the glide has arrived and ended
  ExpectNear(rig->Owner().Position(), eye->Position(), 1e-3f);
  ExpectNear(mount->LocalPosition(), Vector3::Zero(), 1e-4f);
}

// --- pose for the car's size ---

TEST_F(CameraRigTest, MountTakesThePoseForTheCarSize) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  // The body mesh is the longest thing on the car.
  ASSERT_NEAR(heldCar->Size(), 4.2f, 1e-3f);
  struct Row {
    float minSize, maxSize;
    Vector3 position;
    float pitch;
  };
  const Row rows[] = {
      {5, 40, {0, 2, -6}, 10},        // a car smaller than the min size: the min pose
      {2.2f, 6.2f, {0, 4, -10}, 20},  // 4.2 m half-way between 2.2 and 6.2
      {1, 3, {0, 6, -14}, 30},        // larger than the max size: the max pose
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.maxSize);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.MinTargetVehicleSize = r.minSize;
    preset.MaxTargetVehicleSize = r.maxSize;
    CameraController* rig = BuildRig({preset});
    ASSERT_TRUE(rig->Initialize(heldCar));
    ExpectNear(mount->LocalPosition(), r.position, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(mount->LocalRotation(), Quaternion::Euler(r.pitch, 0, 0)), 0, 0.05f);
    EXPECT_NEAR(rig->RayDistance, r.position.Magnitude(), 1e-4f);
    // The rig root stands on the centre of the car's box.
    ExpectNear(rig->Owner().Position(), heldCar->Owner().TransformPoint(heldCar->Bounds().center), 1e-4f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

// --- automatic yaw ---

TEST_F(CameraRigTest, AutomaticYawFollowsTheDriftAngleAndLooksBackInReverse) {
  AddSceneCamera();
  engine::SceneObject* eye = nullptr;
  test::HeldCar* heldCar = BuildCar(true, [&](test::HeldCar& c) {
    eye = ctx.Create("eye", &c.Owner());
    eye->SetLocalPosition({0.4f, 0.9f, 0.2f});  // a right-hand seat
    c.FirstPersonCameraPos = eye;
  });
  const float s = 10;
  const float d30 = 30 * engine::Mathf::Deg2Rad;
  const float d135 = 135 * engine::Mathf::Deg2Rad;
  struct Row {
    const char* name;
    Vector3 velocity;
    int gear;
    bool firstPerson;
    float yaw;
  };
  const Row rows[] = {
      {"drift 30 to the right: half of it", {s * std::sin(d30), 0, s * std::cos(d30)}, 1, false, 15},
      {"drift 30 to the left", {-s * std::sin(d30), 0, s * std::cos(d30)}, 1, false, -15},
      {"sliding backwards at 135: 67.5 + 67.5 * 0.5",
       {s * std::sin(d135), 0, s * std::cos(d135)},
       1,
       false,
       101.25f},
      {"straight ahead", {0, 0, s}, 1, false, 0},
      {"reversing", {0, 0, -3}, -1, false, 180},
      {"reversing from a right-hand seat: over the inner shoulder", {0, 0, -3}, -1, true, -180},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset preset = r.firstPerson ? FirstPerson() : Chase("chase");
    preset.EnableRotation = true;
    CameraController* rig = BuildRig({r.firstPerson ? Chase("chase") : preset, preset});
    prefs->SetInt("CameraIndex0", 1);
    ASSERT_TRUE(rig->Initialize(heldCar));
    heldCar->velocity = r.velocity;
    heldCar->gear = r.gear;
    Frames(150);
    ASSERT_TRUE(heldCar->VehicleIsGrounded());
    EXPECT_NEAR(rig->TargetHorizontalRotation, r.yaw, 0.2f);
    if (!r.firstPerson) {
      // The yaw pivot has turned there.
      EXPECT_NEAR(Quaternion::Angle(yaw->LocalRotation(), Quaternion::Euler(0, r.yaw, 0)), 0, 0.5f);
    }
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

TEST_F(CameraRigTest, AutomaticYawHoldsAtWalkingPaceAndCentresInTheAir) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  Zavrin::CameraPreset preset = Chase("chase");
  preset.EnableRotation = true;
  CameraController* rig = BuildRig({preset});
  ASSERT_TRUE(rig->Initialize(heldCar));
  const float d30 = 30 * engine::Mathf::Deg2Rad;
  heldCar->velocity = {10 * std::sin(d30), 0, 10 * std::cos(d30)};
  Frames(20);
  ASSERT_NEAR(rig->TargetHorizontalRotation, 15, 0.2f);
  // Grounded at 0.8 m/s the last yaw stays.
  heldCar->velocity = {0, 0, 0.8f};
  Frames(20);
  EXPECT_NEAR(rig->TargetHorizontalRotation, 15, 0.2f);
  // Standing still it centres.
  heldCar->velocity = Vector3::Zero();
  Frames(5);
  EXPECT_EQ(rig->TargetHorizontalRotation, 0);
  // Drifting again, then off the ground still sliding at 30 degrees: in the air it centres too.
  heldCar->velocity = {10 * std::sin(d30), 0, 10 * std::cos(d30)};
  Frames(20);
  ASSERT_NEAR(rig->TargetHorizontalRotation, 15, 0.2f);
  heldCar->velocity = {10 * std::sin(d30), 4, 10 * std::cos(d30)};
  Frames(25);  // two metres up
  ASSERT_FALSE(heldCar->VehicleIsGrounded());
  ASSERT_GT(heldCar->VelocityAngle(), 25);  // still sliding
  EXPECT_EQ(rig->TargetHorizontalRotation, 0);
}

TEST_F(CameraRigTest, RigKeepsTheHorizonOnBankedRoadsAndLeansOnSteepOnes) {
  AddSceneCamera();
  test::AddGroundDetection(ctx);
  struct Row {
    const char* name;
    Vector3 axis;  // the road and the car are turned about it, in the car's frame
    float angle;
    bool onlyYRotation;
    float tilt;  // of the rig's up from world up
  };
  const Row rows[] = {
      {"banked 20: up to 30 degrees it stays level", Vector3::Forward(), 20, false, 0},
      {"banked 60: the up hint halves world up and the road normal", Vector3::Forward(), 60, false, 30},
      {"climbing 20: it pitches with the car", Vector3::Right(), 20, false, 20},
      {"climbing 20, heading only", Vector3::Right(), 20, true, 0},
      {"banked 60, heading only", Vector3::Forward(), 60, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Heading 40 degrees off the world axes, so following the car shows.
    const Quaternion tilt = Quaternion::Euler(0, 40, 0) * Quaternion::AngleAxis(r.angle, r.axis);
    const Vector3 normal = tilt * Vector3::Up();
    engine::SceneObject* road = ctx.Create("road");
    road->SetPositionAndRotation(normal * -0.5f, tilt);
    road->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    car = test::CreateWheeledVehicle<test::HeldCar>(ctx, normal * test::kTestVehicleRideHeight, tilt);
    auto* heldCar = static_cast<test::HeldCar*>(car.vehicle);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.EnableRotation = true;
    preset.OnlyYRotation = r.onlyYRotation;
    CameraController* rig = BuildRig({preset});
    ASSERT_TRUE(rig->Initialize(heldCar));
    Frames(150);
    ASSERT_TRUE(heldCar->VehicleIsGrounded());
    EXPECT_NEAR(Vector3::Angle(rig->Owner().Up(), Vector3::Up()), r.tilt, 1.0f);
    // Whatever the tilt, the rig looks the way the car heads.
    const Vector3 rigNose = rig->Owner().Forward(), carNose = heldCar->Owner().Forward();
    EXPECT_NEAR(Vector3::Angle({rigNose.x, 0, rigNose.z}, {carNose.x, 0, carNose.z}), 0, 1.0f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
    ctx.runtime.DestroyImmediate(car.root);
    ctx.runtime.DestroyImmediate(road);
  }
}

TEST_F(CameraRigTest, InTheAirTheRigLooksWhereTheCarFlies) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(false, {}, 90);  // nose along +x, never grounded
  struct Row {
    const char* name;
    Vector3 velocity;
    Vector3 forward;  // the rig's
  };
  const Row rows[] = {
      {"climbing off a ramp", {10, 5, 0}, Vector3{10, 5, 0}.Normalized()},
      {"thrown sideways", {0, 0, -10}, {0, 0, -1}},
      {"falling almost straight down: the car's heading", {0.1f, -10, 0}, {1, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.EnableRotation = true;
    CameraController* rig = BuildRig({preset});
    ASSERT_TRUE(rig->Initialize(heldCar));
    heldCar->velocity = r.velocity;
    Frames(100);
    EXPECT_NEAR(Vector3::Angle(rig->Owner().Forward(), r.forward), 0, 0.5f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

TEST_F(CameraRigTest, RigLooksAheadAlongTheCarsNoseWithSpeed) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(false, {}, 90);  // nose along +x
  struct Row {
    const char* name;
    Vector3 velocity;
    float ahead;  // metres in front of the car's centre
  };
  const Row rows[] = {
      {"standing", {0, 0, 0}, 0},
      {"50 m/s: half of 4 m", {50, 0, 0}, 2},
      {"200 m/s: no more than 4 m", {200, 0, 0}, 4},
      {"sliding sideways at 50 m/s: still along the nose", {0, 0, 50}, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.VelocityMultiplier = 4;
    CameraController* rig = BuildRig({preset});
    ASSERT_TRUE(rig->Initialize(heldCar));
    heldCar->velocity = r.velocity;
    Frames(3);
    const Vector3 centre = heldCar->Owner().TransformPoint(heldCar->Bounds().center);
    ExpectNear(rig->Owner().Position() - centre, {r.ahead, 0, 0}, 1e-3f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

TEST_F(CameraRigTest, FixedAxisPresetTurnsTheRigBackToTheWorldAxes) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(true, {}, 90);  // nose along +x, drifting to its right (-z) below
  Zavrin::CameraPreset follow = Chase("follow");
  follow.EnableRotation = true;
  CameraController* rig = BuildRig({follow, Chase("fixed")});
  ASSERT_TRUE(rig->Initialize(heldCar));
  const float d30 = 30 * engine::Mathf::Deg2Rad;
  heldCar->velocity = {10 * std::cos(d30), 0, -10 * std::sin(d30)};
  Frames(100);
  ASSERT_NEAR(rig->TargetHorizontalRotation, 15, 0.2f);
  ASSERT_NEAR(Quaternion::Angle(rig->Owner().Rotation(), Quaternion::Euler(0, 90, 0)), 0, 0.5f);

  rig->SetNextCamera();
  Frames(150);
  EXPECT_EQ(rig->TargetHorizontalRotation, 0);
  EXPECT_NEAR(Quaternion::Angle(yaw->LocalRotation(), Quaternion::Identity()), 0, 0.5f);
  EXPECT_NEAR(Quaternion::Angle(rig->Owner().Rotation(), Quaternion::Identity()), 0, 0.5f);
}

TEST_F(CameraRigTest, FirstPersonHeadStopsAtItsLimitAndLeansAsItTurns) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(true, [&](test::HeldCar& c) {
    engine::SceneObject* eye = ctx.Create("eye", &c.Owner());
    eye->SetLocalPosition({0.4f, 0.9f, 0.2f});  // a right-hand seat
    c.FirstPersonCameraPos = eye;
  });
  const float d30 = 30 * engine::Mathf::Deg2Rad;
  struct Row {
    const char* name;
    Vector3 velocity;
    int gear;
    float limit;  // LookingBackLimitAngle
    float head;   // the yaw pivot's turn
    float lean;   // its sideways shift
  };
  const Row rows[] = {
      {"reversing: -180 stops at -170, the full 0.15 m over the shoulder", {0, 0, -3}, -1, 170, -170, -0.15f},
      {"reversing with a 120 degree limit", {0, 0, -3}, -1, 120, -120, -0.15f},
      {"drift 30: 15 degrees, 15/170 of the lean",
       {10 * std::sin(d30), 0, 10 * std::cos(d30)},
       1,
       170,
       15,
       0.15f * 15 / 170},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset driver = FirstPerson();
    driver.EnableRotation = true;
    driver.LookingBackLimitAngle = r.limit;
    CameraController* rig = BuildRig({Chase("chase"), driver});
    prefs->SetInt("CameraIndex0", 1);
    ASSERT_TRUE(rig->Initialize(heldCar));
    heldCar->velocity = r.velocity;
    heldCar->gear = r.gear;
    Frames(150);
    EXPECT_NEAR(rig->LimitedHorizontalRotation, r.head, 0.2f);
    EXPECT_NEAR(Quaternion::Angle(yaw->LocalRotation(), Quaternion::AngleAxis(r.head, Vector3::Up())), 0,
                0.1f);
    ExpectNear(yaw->LocalPosition(), {r.lean, 0, 0}, 1e-4f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

TEST_F(CameraRigTest, ResettingTheCarSnapsTheViewBehindItUnlessTurnedByHand) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  Zavrin::CameraPreset preset = Chase("chase");
  preset.EnableRotation = true;
  CameraController* rig = BuildRig({preset});
  ASSERT_TRUE(rig->Initialize(heldCar));
  const float d30 = 30 * engine::Mathf::Deg2Rad;
  heldCar->velocity = {10 * std::sin(d30), 0, 10 * std::cos(d30)};
  Frames(100);
  ASSERT_NEAR(rig->TargetHorizontalRotation, 15, 0.2f);

  // Turned by hand a moment ago: the view stays, the rig still moves with the car.
  rig->TimerAfterMouseMove = 1;
  heldCar->ResetVehicle();
  EXPECT_NEAR(rig->TargetHorizontalRotation, 15, 0.2f);
  ExpectNear(rig->Owner().Position(), heldCar->Owner().TransformPoint(heldCar->Bounds().center), 1e-4f);

  rig->TimerAfterMouseMove = 0;
  heldCar->ResetVehicle();
  EXPECT_EQ(rig->TargetHorizontalRotation, 0);
  EXPECT_EQ(yaw->LocalRotation(), Quaternion::Identity());
  ExpectNear(rig->Owner().Position(), heldCar->Owner().TransformPoint(heldCar->Bounds().center), 1e-4f);
}

// The next-car key: the old car at 100 km/h, the new one parked 30 m to the side.
TEST_F(CameraRigTest, SwitchingCarsTheViewGlidesOverWithoutALurch) {
  AddSceneCamera();
  test::HeldCar* fast = BuildCar();
  test::WheeledVehicle other = test::CreateWheeledVehicle<test::HeldCar>(
      ctx, Vector3{30, test::kTestVehicleRideHeight, 0}, Quaternion::Euler(0, 90, 0));
  auto* parked = static_cast<test::HeldCar*>(other.vehicle);
  Zavrin::CameraPreset preset = Chase("chase");
  preset.EnableGForceOffset = true;
  preset.BrakeGForceMultiplier = 1;
  preset.AccelerationGForceMultiplier = 1;
  CameraController* rig = BuildRig({preset});
  ASSERT_TRUE(rig->Initialize(fast));
  fast->velocity = {0, 0, 100 / 3.6f};
  Frames(250);  // long enough at a steady speed for the g-force offset to die away
  const float steadyZ = mount->LocalPosition().z;

  ASSERT_TRUE(rig->Initialize(parked));
  const auto target = [&] { return parked->Owner().TransformPoint(parked->Bounds().center); };
  Vector3 last = rig->Owner().Position();
  float longestStep = 0, farthestLurch = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    longestStep = std::max(longestStep, (rig->Owner().Position() - last).Magnitude());
    farthestLurch = std::max(farthestLurch, std::fabs(mount->LocalPosition().z - steadyZ));
    last = rig->Owner().Position();
    if (i == 0) {
      EXPECT_GT((last - target()).Magnitude(), 100.0f) << "no jump straight across";
    }
  }
  // About 140 m in 0.8 s, eased: never more than 7 m in a frame (it jumped all of it at once).
  EXPECT_LT(longestStep, 7.0f);
  EXPECT_LT(farthestLurch, 0.05f) << "the old car's speed is no g-force of the new one";
  ExpectNear(rig->Owner().Position(), target(), 1e-3f);
}

// --- obstacles ---

TEST_F(CameraRigTest, ObstacleProbeStopsAtStaticWallsOnly) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  heldCar->RB()->isKinematic = true;
  struct Row {
    const char* name;
    bool wallBody, wallTrigger;
    int wallLayer;
    bool staticWallBehind;
    float cameraZ;  // from the rig root
  };
  // The mount sits 8 m behind the rig root; walls stand 5 m behind it, 0.2 m thick (near face 4.9 m).
  const Row rows[] = {
      {"static wall: 0.1 m in front of it", false, false, 0, false, -4.8f},
      {"another car in the way", true, false, 0, false, -8},
      {"trigger volume", false, true, 0, false, -8},
      {"wall on a layer the mask leaves out", false, false, 4, false, -8},
      {"trigger in front of a static wall", false, true, 0, true, -6.8f},
      {"two static walls: the nearer one", false, false, 0, true, -4.8f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.CheckObstacles = true;
    test::PresetPose pose;
    pose.minPosition = pose.maxPosition = {0, 0, -8};
    pose.minPitch = pose.maxPitch = 0;
    CameraController* rig =
        BuildRig({preset}, {pose}, [](CameraController& c) { c.ObstacleMask = engine::LayerMask::Of(0); });
    ASSERT_TRUE(rig->Initialize(heldCar));
    const Vector3 root = rig->Owner().Position();
    engine::SceneObject* wall = ctx.Create("wall");
    wall->SetPosition(root + Vector3{0, 0, -5});
    wall->SetLayer(r.wallLayer);
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->size = {6, 4, 0.2f};
    box->isTrigger = r.wallTrigger;
    if (r.wallBody) wall->AddComponent<engine::RigidBody>()->isKinematic = true;
    engine::SceneObject* behind = nullptr;
    if (r.staticWallBehind) {
      behind = ctx.Create("wall behind");
      behind->SetPosition(root + Vector3{0, 0, -7});
      behind->AddComponent<engine::BoxCollider>()->size = {6, 4, 0.2f};
    }
    Frames(2);
    ExpectNear(mount->Position() - rig->Owner().Position(), {0, 0, r.cameraZ}, 1e-3f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
    ctx.runtime.DestroyImmediate(wall);
    if (behind) ctx.runtime.DestroyImmediate(behind);
  }
}

TEST_F(CameraRigTest, ObstaclesHoldTheCameraBackWhileItGlidesToTheNextPreset) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  heldCar->RB()->isKinematic = true;
  Zavrin::CameraPreset preset = Chase("chase");
  preset.CheckObstacles = true;
  test::PresetPose near, far;
  near.minPosition = near.maxPosition = {0, 0, -8};
  far.minPosition = far.maxPosition = {0, 0, -12};
  near.minPitch = near.maxPitch = far.minPitch = far.maxPitch = 0;
  CameraController* rig = BuildRig({preset, preset}, {near, far},
                                   [](CameraController& c) { c.ObstacleMask = engine::LayerMask::Of(0); });
  ASSERT_TRUE(rig->Initialize(heldCar));
  // A wall 5 m behind the rig root, in front of both poses.
  engine::SceneObject* wall = ctx.Create("wall");
  wall->SetPosition(rig->Owner().Position() + Vector3{0, 0, -5});
  wall->AddComponent<engine::BoxCollider>()->size = {6, 4, 0.2f};
  Frames(2);
  rig->SetNextCamera();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    Frames(1);
    ASSERT_TRUE(rig->SoftMoveCameraCoroutine);
    ExpectNear(mount->Position() - rig->Owner().Position(), {0, 0, -4.8f}, 1e-3f);
  }
}

// --- field of view ---

TEST_F(CameraRigTest, FieldOfViewWidensWithSpeedAndBoost) {
  engine::Camera* camera = AddSceneCamera(40);
  test::HeldCar* heldCar = BuildCar(false);
  struct Row {
    const char* name;
    float speed;
    bool boost;
    float acceleration;
    float fov;
  };
  const Row rows[] = {
      {"at rest", 0, false, 0, 60},
      {"100 m/s: 60 + 30", 100, false, 0, 90},
      {"200 m/s: the speed share stops at 100 m/s", 200, false, 0, 90},
      {"100 m/s boosting at full throttle: + 75 - 60", 100, true, 1, 105},
      {"50 m/s boosting at half throttle: 60 + 15 * 0.5 + 15", 50, true, 0.5f, 82.5f},
      {"throttle without boost adds nothing", 50, false, 1, 75},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CameraController* rig = BuildRig({Chase("chase")});
    ASSERT_TRUE(rig->Initialize(heldCar));
    EXPECT_EQ(rig->PreInitializedFOV, 40);
    heldCar->velocity = {0, 0, r.speed};
    heldCar->boost = r.boost;
    heldCar->acceleration = r.acceleration;
    Frames(200);
    EXPECT_NEAR(camera->fieldOfView, r.fov, 0.01f);
    // Unbinding gives the camera its own view back.
    rig->Uninitialize();
    EXPECT_EQ(camera->fieldOfView, 40);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

// --- g-force lean ---

TEST_F(CameraRigTest, MountLeansBackWhileGainingSpeedAndForwardWhileBraking) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(false);
  struct Row {
    const char* name;
    float startSpeed;
    float change;  // m/s per 0.02 s step
    float z;       // the mount's local z: -6 minus the settled change times the multiplier
  };
  const Row rows[] = {
      {"10 m/s2 gaining: -6 - 0.2 * 20", 0, 0.2f, -10},
      {"10 m/s2 braking: -6 + 0.2 * 10", 170, -0.2f, -4},
      {"steady speed: no lean", 30, 0, -6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.EnableGForceOffset = true;
    CameraController* rig = BuildRig({preset});
    heldCar->velocity = {0, 0, r.startSpeed};
    ASSERT_TRUE(rig->Initialize(heldCar));
    Frames(5);
    // Sixteen seconds: the 0.01-per-step filter forgets the jump from rest at binding.
    for (int i = 0; i < 800; ++i) {
      heldCar->velocity.z += r.change;
      Frames(1);
    }
    EXPECT_NEAR(mount->LocalPosition().z, r.z, 0.02f);
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

// --- shake ---

TEST_F(CameraRigTest, ShakeStaysWithinItsRadiusScaledBySpeed) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(false);
  struct Row {
    const char* name;
    float speed;
    float bound;  // largest offset allowed on x and y
  };
  const Row rows[] = {
      {"below 15 m/s: no shake", 10, 0},
      {"37.5 m/s: half of 0.08", 37.5f, 0.04f},
      {"60 m/s: full 0.08", 60, 0.08f},
      {"faster than 60: still 0.08", 90, 0.08f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Zavrin::CameraPreset preset = Chase("chase");
    preset.EnableShake = true;
    CameraController* rig = BuildRig({preset});
    ASSERT_TRUE(rig->Initialize(heldCar));
    heldCar->velocity = {0, 0, r.speed};
    float largest = 0;
    for (int i = 0; i < 300; ++i) {
      Frames(1);
      const Vector3 shake = rig->CurrentShakeCameraPos;
      EXPECT_LE(std::fabs(shake.x), r.bound + 1e-6f);
      EXPECT_LE(std::fabs(shake.y), r.bound + 1e-6f);
      EXPECT_EQ(shake.z, 0);
      largest = std::max({largest, std::fabs(shake.x), std::fabs(shake.y)});
      // The offset reaches the camera on the next frame's placement.
      ExpectNear(mount->LocalPosition() - rig->LocalCameraPos, rig->CurrentShakeCameraPos, r.bound + 1e-6f);
    }
    // It wanders over most of its range, not near the centre only.
    EXPECT_GE(largest, r.bound * 0.5f);
    // Slowing down brings it back to rest.
    heldCar->velocity = Vector3::Zero();
    Frames(10);
    EXPECT_EQ(rig->CurrentShakeCameraPos, Vector3::Zero());
    ctx.runtime.DestroyImmediate(&rig->Owner());
  }
}

// --- subscriptions ---

TEST_F(CameraRigTest, SubscriptionsEndWithUnbindingAndWithTheRig) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar();
  struct Row {
    const char* name;
    bool destroy;
    size_t viewSubscriptions;  // left on the input
  };
  const Row rows[] = {
      {"unbound: the view command stays for the next car", false, 1},
      {"destroyed", true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* input = ctx.Add<Zavrin::CarControllerInput>("input");
    const size_t trailers = heldCar->OnConnectTrailer.Count();
    const size_t resets = heldCar->AfterResetVehicleAction.Count();
    CameraController* rig = BuildRig({Chase("chase")});
    rig->UserControl = input;
    ASSERT_TRUE(rig->Initialize(heldCar));
    Frames(1);
    ASSERT_EQ(heldCar->OnConnectTrailer.Count(), trailers + 1);
    ASSERT_EQ(heldCar->AfterResetVehicleAction.Count(), resets + 1);
    ASSERT_EQ(input->OnChangeViewAction.Count(), 1u);
    if (r.destroy) {
      ctx.runtime.DestroyImmediate(&rig->Owner());
    } else {
      rig->Uninitialize();
    }
    EXPECT_EQ(heldCar->OnConnectTrailer.Count(), trailers);
    EXPECT_EQ(heldCar->AfterResetVehicleAction.Count(), resets);
    EXPECT_EQ(input->OnChangeViewAction.Count(), r.viewSubscriptions);
    if (!r.destroy) ctx.runtime.DestroyImmediate(&rig->Owner());
    ctx.runtime.DestroyImmediate(&input->Owner());
  }
}

// --- the main camera ---

TEST_F(CameraRigTest, SceneWithoutACameraGetsOneFromTheTemplate) {
  // The template: a camera at 50° with the engine's clip planes, untagged.
  engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
  engine::SceneObject* stored = store.CreateObject("Brell Camera");
  stored->SetLocalPosition({3, 3, 3});
  stored->AddComponent<engine::Camera>()->fieldOfView = 50;
  auto made = std::make_unique<engine::Template>();
  made->SetRoot(stored);
  resources->BrellMainCamera = ctx.assets.Add("templates/BrellMainCamera.json", std::move(made));

  test::HeldCar* heldCar = BuildCar();
  CameraController* rig = BuildRig({Chase("chase")});
  ASSERT_EQ(engine::Camera::Main(), nullptr);
  ASSERT_TRUE(rig->Initialize(heldCar));
  engine::Camera* camera = rig->MainCamera.Get();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Owner().Name(), "Brell Camera");
  EXPECT_EQ(camera->Owner().Tag(), "MainCamera");
  EXPECT_EQ(camera->Owner().Parent(), mount);
  EXPECT_EQ(camera->Owner().LocalPosition(), Vector3::Zero());
  EXPECT_EQ(camera->nearClip, 1);
  EXPECT_EQ(camera->farClip, 430);
  EXPECT_EQ(rig->PreInitializedFOV, 50);
  EXPECT_EQ(engine::Camera::Main(), camera);
}

TEST_F(CameraRigTest, InactiveTaggedCameraIsTakenBeforeMakingOne) {
  engine::Camera* sceneCamera = AddSceneCamera(45);
  sceneCamera->Owner().SetActive(false);
  test::HeldCar* heldCar = BuildCar();
  CameraController* rig = BuildRig({Chase("chase")});
  ASSERT_TRUE(rig->Initialize(heldCar));
  EXPECT_EQ(rig->MainCamera.Get(), sceneCamera);
  EXPECT_EQ(rig->PreInitializedFOV, 45);
  EXPECT_FALSE(ctx.log.Contains("BrellMainCamera"));
}

// The town's camera stands high over the streets with a fly-through control on it: bound, the rig
// carries it behind the car with that control off; unbound, it is back where the scene put it.
TEST_F(CameraRigTest, SceneCameraRidesOnTheMountAndGoesBackOnUnbinding) {
  engine::Camera* sceneCamera = AddSceneCamera(45);
  engine::SceneObject& view = sceneCamera->Owner();
  const Vector3 overview{-200, 110, -200};
  const Quaternion look = Quaternion::Euler(20, 45, 0);
  view.SetPositionAndRotation(overview, look);
  auto* fly = view.AddComponent<engine::FreeCamera>();
  test::HeldCar* heldCar = BuildCar();
  CameraController* rig = BuildRig({Chase("chase")});
  ASSERT_TRUE(rig->Initialize(heldCar));
  EXPECT_EQ(rig->MainCamera.Get(), sceneCamera);
  EXPECT_EQ(view.Parent(), mount);
  EXPECT_FALSE(fly->Enabled()) << "the driving keys would fly it off the mount";
  Frames(30);
  ExpectNear(view.Position(), mount->Position(), 1e-4f);
  EXPECT_LT((view.Position() - heldCar->Owner().Position()).Magnitude(), 10) << "it watches from afar";

  rig->Uninitialize();
  EXPECT_EQ(view.Parent(), nullptr);
  ExpectNear(view.Position(), overview, 1e-3f);
  EXPECT_GT(Quaternion::Dot(view.Rotation(), look), 0.9999f);
  EXPECT_TRUE(fly->Enabled());
  // Bound again, it is taken again.
  ASSERT_TRUE(rig->Initialize(heldCar));
  EXPECT_EQ(view.Parent(), mount);
}

TEST_F(CameraRigTest, MissingTemplateStillGivesTheRigACamera) {
  test::HeldCar* heldCar = BuildCar();
  CameraController* rig = BuildRig({Chase("chase")});
  ASSERT_TRUE(rig->Initialize(heldCar));
  EXPECT_TRUE(ctx.log.Contains("[CameraRig] CameraController: BrellMainCamera holds no camera"));
  ASSERT_NE(rig->MainCamera.Get(), nullptr);
  EXPECT_EQ(rig->MainCamera->Owner().Tag(), "MainCamera");
  EXPECT_EQ(rig->MainCamera->Owner().Parent(), mount);
}

}  // namespace
