// The wheel around its collider: driving rules, brake ramp, grip against slip, slip smoothing, tyre
// heat, the anti-roll bar, leaving the ground and being reset, damage and repair, and a real settle on
// a floor with the visual wheels following, spinning and tilting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "ground/ObjectGroundEntity.h"
#include "support/VehicleFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::Wheel;

class WheelTest : public ::testing::Test {
 protected:
  test::WheeledVehicle OnFloor(float drop = 0) {
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
    floor = test::AddFloor(ctx);
    return test::CreateWheeledVehicle(ctx, {0, test::kTestVehicleRideHeight + drop, 0});
  }
  test::WheeledVehicle Floating() {
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
    auto v = test::CreateWheeledVehicle(ctx, {0, 50, 0});
    v.body->useGravity = false;
    return v;
  }
  static float Angle(const Quaternion& a, const Quaternion& b) { return Quaternion::Angle(a, b); }

  engine::HeadlessRenderer renderer;  // outlives the runtime that may hold it
  test::SceneTestContext ctx;
  engine::SceneObject* floor = nullptr;
};

TEST_F(WheelTest, SettlesOnAFloorAtTheSpringTargetWithTheVisualWheelsFollowing) {
  ctx.runtime.AddSystem(&renderer);
  engine::SceneObject* eye = ctx.Create("camera");
  eye->SetTag("MainCamera");
  eye->SetPositionAndRotation({0, 3, -12}, Quaternion::LookRotation({0, -3, 12}));
  eye->AddComponent<engine::Camera>();
  auto v = OnFloor(0.3f);
  for (auto* view : v.views) view->SetLocalPosition(Vector3::Zero());  // start away from the pose
  for (int i = 0; i < 2; ++i) v.wheels[i]->SetSteerAngle(20);

  ctx.Simulate(3);
  EXPECT_TRUE(v.vehicle->VehicleIsGrounded());
  EXPECT_LT(v.vehicle->CurrentSpeed(), 0.01f);
  const Zavrin::GroundConfig* asphalt = Zavrin::GroundDetection::GetDefaultGroundConfig();
  for (int i = 0; i < 4; ++i) {
    Wheel* w = v.wheels[i];
    EXPECT_TRUE(w->IsGrounded()) << i;
    EXPECT_NEAR(w->SuspensionPos, 0.5f, 0.03f) << i;  // the spring's target position
    EXPECT_NEAR(w->SuspensionPosDiff, 0, 1e-3f) << i;
    EXPECT_EQ(w->CurrentGroundConfig(), asphalt) << i;
    EXPECT_EQ(w->GroundStiffness, 1.0f) << i;
    EXPECT_NEAR(w->HitPoint.y, 0, 0.02f) << i;
    // Half the 0.3 m travel below the suspension top.
    EXPECT_NEAR((v.views[i]->LocalPosition() - Vector3{0, -0.15f, 0}).Magnitude(), 0, 0.01f) << i;
    const float steer = i < 2 ? 20.0f : 0.0f;
    EXPECT_LT(Angle(v.views[i]->LocalRotation(), Quaternion::AngleAxis(steer, Vector3::Up())), 1.0f) << i;
  }
  ctx.runtime.RemoveSystem(&renderer);
}

TEST_F(WheelTest, CamberFollowsTheSuspensionOnEachSideAndAlongARigidAxle) {
  ctx.runtime.AddSystem(&renderer);
  engine::SceneObject* eye = ctx.Create("camera");
  eye->SetTag("MainCamera");
  eye->SetPositionAndRotation({0, 3, -12}, Quaternion::LookRotation({0, -3, 12}));
  eye->AddComponent<engine::Camera>();
  auto v = OnFloor();
  engine::SceneObject* hub = ctx.Create("hub", &v.wheels[1]->Owner());
  v.wheels[1]->WheelHub = hub;
  ctx.Simulate(0.6);  // seen once, so the visual wheels update
  ASSERT_TRUE(v.vehicle->VehicleIsVisible());

  struct Row {
    int wheel;  // 0 front left, 1 front right (its partner is the other one)
    bool dependent;
    bool partner;
    float own;
    float other;
    float camber;  // degrees about the forward axis, with MaxSuspensionWheelAngle 10
  } rows[] = {
      {1, false, true, 0.8f, 0.5f, 3},   // right wheel compressed: (0.8 - 0.5) x 10
      {0, false, true, 0.8f, 0.5f, -3},  // the left side mirrors it
      {0, false, true, 0.2f, 0.5f, 3},   // left wheel hanging
      {1, true, true, 0.7f, 0.3f, 2},    // rigid axle, right of the partner: (0.7 - 0.3) x 0.5 x 10
      {0, true, true, 0.7f, 0.3f, -2},   // rigid axle, left of the partner: (0.3 - 0.7) x 0.5 x 10
      {1, true, false, 0.8f, 0.5f, 3},   // a rigid axle without a partner tilts on its own
  };
  for (const Row& r : rows) {
    Wheel* w = v.wheels[r.wheel];
    Wheel* other = v.wheels[r.wheel ^ 1];
    w->MaxSuspensionWheelAngle = 10;
    w->DependentSuspension = r.dependent;
    w->AntiRollWheel = r.partner ? other : nullptr;
    w->SuspensionPos = r.own;
    other->SuspensionPos = r.other;
    w->LateFrame();
    const Quaternion camber = Quaternion::AngleAxis(r.camber, Vector3::Forward());
    const Quaternion spin = Quaternion::AngleAxis(w->CurrentRotateAngle, Vector3::Right());
    EXPECT_LT(Angle(v.views[r.wheel]->LocalRotation(), camber * spin), 0.01f) << r.wheel << " " << r.camber;
    if (r.wheel == 1) {
      EXPECT_LT(Angle(hub->LocalRotation(), camber), 0.01f) << r.camber;  // the hub never spins
      EXPECT_EQ(hub->LocalPosition(), v.views[1]->LocalPosition());
    }
  }
  ctx.runtime.RemoveSystem(&renderer);
}

TEST_F(WheelTest, VisualWheelsStayPutWhileTheVehicleIsNotSeen) {
  auto v = OnFloor();  // no renderer: never seen
  v.views[0]->SetLocalPosition(Vector3::Zero());
  ctx.Simulate(1);
  EXPECT_EQ(v.views[0]->LocalPosition(), Vector3::Zero());
}

TEST_F(WheelTest, DrivingRequestsFollowTheWheelsRole) {
  auto v = Floating();
  Wheel* front = v.wheels[0];  // steers, not driven, no hand brake
  Wheel* rear = v.wheels[2];   // driven, hand brake
  front->SetMotorTorque(300, false);
  EXPECT_EQ(v.colliders[0]->motorTorque, 0);  // not a drive wheel
  front->SetMotorTorque(300, true);
  EXPECT_EQ(v.colliders[0]->motorTorque, 300);  // forced
  rear->SetMotorTorque(-150, false);
  EXPECT_EQ(v.colliders[2]->motorTorque, -150);

  front->SetBrakeTorque(0.25f);
  EXPECT_EQ(front->CurrentBrakeTorque, 250);
  front->SetHandBrake(true);  // not a hand-brake wheel: cancels the foot brake too
  EXPECT_EQ(front->CurrentBrakeTorque, 0);
  rear->SetHandBrake(true);
  EXPECT_EQ(rear->CurrentBrakeTorque, 1000);
  rear->SetHandBrake(false);
  EXPECT_EQ(rear->CurrentBrakeTorque, 0);
  rear->SetBrakeTorque(3);  // more than the full pedal is the full pedal
  EXPECT_EQ(rear->CurrentBrakeTorque, 1000);

  front->SetSteerAngle(20);
  EXPECT_EQ(v.colliders[0]->steerAngle, 20);
  rear->SetSteerAngle(20);  // not a steering wheel
  EXPECT_EQ(v.colliders[2]->steerAngle, 0);
  v.wheels[1]->SteerPercent = -0.5f;  // turns the other way, by half
  v.wheels[1]->SetSteerAngle(20);
  EXPECT_EQ(v.colliders[1]->steerAngle, -10);

  // Broken numbers never reach the physics.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  rear->SetMotorTorque(nan, false);
  front->SetSteerAngle(nan);
  front->SetBrakeTorque(nan);
  EXPECT_EQ(v.colliders[2]->motorTorque, 0);
  EXPECT_EQ(v.colliders[0]->steerAngle, 0);
  EXPECT_EQ(front->CurrentBrakeTorque, 0);
  EXPECT_TRUE(ctx.log.Contains("[wheel RL] Wheel got a motor torque that is not a number"));
  EXPECT_TRUE(ctx.log.Contains("[wheel FL] Wheel got a steer angle that is not a number"));
}

TEST_F(WheelTest, BrakesBuildUpAtTheirRateAndReleaseAtOnce) {
  auto v = Floating();
  Wheel* w = v.wheels[0];  // MaxBrakeTorque 1000, BrakeSpeed 2, 0.02 s steps: 4 % of the gap per step
  w->SetBrakeTorque(1);
  ctx.Step();
  EXPECT_NEAR(v.colliders[0]->brakeTorque, 40, 1e-3f);
  ctx.Step();
  EXPECT_NEAR(v.colliders[0]->brakeTorque, 78.4f, 1e-3f);  // 40 + 960 x 0.04
  w->SetBrakeTorque(0.05f);
  ctx.Step();
  EXPECT_NEAR(v.colliders[0]->brakeTorque, 50, 1e-3f);  // a lower request lands at once
  w->SetBrakeTorque(0);
  ctx.Step();
  EXPECT_EQ(v.colliders[0]->brakeTorque, 0);
}

TEST_F(WheelTest, SideGripFallsWithForwardSlip) {
  auto v = Floating();
  Wheel* w = v.wheels[0];
  w->GroundStiffness = 0.8f;
  struct Row {
    float forwardSlipNormalized;
    float sideFactor;
  } rows[] = {
      {0.5f, 1.0f},                                     // under the extremum: all of the side grip
      {1.0f, 1.0f},                                     // at the extremum: still all of it
      {1.5f, 0.65f},                                    // half way to twice the extremum
      {2.0f, 0.3f},                                     // twice the extremum: the floor of 30 %
      {2.5f, 0.3f},                                     // beyond: no lower
      {std::numeric_limits<float>::quiet_NaN(), 1.0f},  // a broken slip counts as none
  };
  for (const Row& r : rows) {
    w->ForwardSlipNormalized = r.forwardSlipNormalized;
    w->ApplyStiffness();
    EXPECT_NEAR(v.colliders[0]->forwardFriction.stiffness, 0.8f, 1e-6f) << r.forwardSlipNormalized;
    EXPECT_NEAR(v.colliders[0]->sidewaysFriction.stiffness, 0.8f * r.sideFactor, 1e-6f)
        << r.forwardSlipNormalized;
  }
  // Only the stiffness is written: the curve's shape stays as designed.
  EXPECT_EQ(v.colliders[0]->sidewaysFriction.extremumSlip, 0.2f);
  EXPECT_EQ(v.colliders[0]->sidewaysFriction.asymptoteSlip, 0.5f);
}

TEST_F(WheelTest, TyresHeatWhileSlidingAndCoolOnTheGroundAndInTheAir) {
  auto v = OnFloor();
  ctx.Simulate(1);
  Wheel* w = v.wheels[0];
  ASSERT_EQ(w->WheelTemperature, 0);
  // An asymptote below zero makes any contact count as sliding.
  v.colliders[0]->sidewaysFriction.asymptoteSlip = -1;
  ctx.Simulate(5);
  EXPECT_NEAR(w->WheelTemperature, 0.5f, 0.003f);  // 0.1 per second
  ctx.Simulate(5.2);
  EXPECT_EQ(w->WheelTemperature, 1.0f);         // reaches 1 and stays there
  EXPECT_EQ(v.wheels[1]->WheelTemperature, 0);  // the others never slid

  v.colliders[0]->sidewaysFriction.asymptoteSlip = 0.5f;
  ctx.Simulate(2);
  EXPECT_NEAR(w->WheelTemperature, 0.8f, 0.003f);  // cools at the same rate
  v.body->useGravity = false;
  v.body->SetPosition({0, 20, 0});
  ctx.Simulate(3);
  EXPECT_FALSE(w->IsGrounded());
  EXPECT_NEAR(w->WheelTemperature, 0.5f, 0.003f);
}

TEST_F(WheelTest, LeavingTheGroundClearsSlipSuspensionAndSurfaceInOneStep) {
  auto v = OnFloor();
  floor->AddComponent<Zavrin::ObjectGroundEntity>()->GroundType = Zavrin::GroundType::Sand;
  ctx.Simulate(1);
  Wheel* w = v.wheels[0];
  const Zavrin::GroundConfig* sand = Zavrin::GroundDetection::GetGroundConfig(Zavrin::GroundType::Sand);
  EXPECT_EQ(w->CurrentGroundConfig(), sand);
  EXPECT_EQ(w->GroundStiffness, 0.5f);
  v.body->SetVelocity({2, 0, 0});  // sliding sideways
  ctx.Step(2);
  EXPECT_GT(w->CurrentSidewaysSlip, 0);
  EXPECT_GT(w->SuspensionPos, 0.3f);

  v.body->useGravity = false;
  v.body->SetVelocity(Vector3::Zero());
  v.body->SetPosition({0, 20, 0});
  ctx.Step();  // the collider finds no ground at the end of this step
  ASSERT_FALSE(v.colliders[0]->isGrounded());
  ASSERT_GT(w->CurrentSidewaysSlip, 0);  // the wheel has not seen it yet
  ctx.Step();
  EXPECT_EQ(w->CurrentForwardSlip, 0);
  EXPECT_EQ(w->CurrentSidewaysSlip, 0);  // not halved: gone
  EXPECT_EQ(w->SlipNormalized, 0);
  EXPECT_EQ(w->ForwardSlipNormalized, 0);
  EXPECT_EQ(w->SidewaysSlipNormalized, 0);
  EXPECT_EQ(w->SuspensionPos, 0);
  EXPECT_EQ(w->PrevSuspensionPos, 0);
  EXPECT_EQ(w->SuspensionPosDiff, 0);
  EXPECT_EQ(w->CurrentGroundConfig(), Zavrin::GroundDetection::GetDefaultGroundConfig());
  EXPECT_EQ(w->GroundStiffness, 1.0f);
}

// The same steady roll torque (as a bend's load) on two cars standing on the floor, one with its
// anti-roll bars at the test car's 1.0: the bar adds to the springs' roll stiffness, so that body
// leans less. By hand: the springs give 4 x 35,000 N/m x 0.8^2 m^2 of roll stiffness; a bar of 1
// pushes each wheel with 3 x 1,200 kg x (1.6 x angle / 0.3 m of travel) at 0.8 m, about 70 % more.
TEST_F(WheelTest, AnAntiRollBarLeansTheBodyLessUnderTheSameRollTorque) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  auto loose = test::CreateWheeledVehicle(ctx, {-4, test::kTestVehicleRideHeight, 0});
  auto barred = test::CreateWheeledVehicle(ctx, {4, test::kTestVehicleRideHeight, 0});
  for (Wheel* w : barred.wheels) w->AntiRollBar = 1;
  ctx.Simulate(1);
  for (int i = 0; i < 100; ++i) {
    for (auto* body : {loose.body, barred.body}) body->AddTorque({0, 0, 4000});
    ctx.Step();
  }
  auto roll = [](const test::WheeledVehicle& v) {
    return Quaternion::Angle(v.body->Rotation(), Quaternion::Identity());
  };
  ASSERT_GT(roll(loose), 1.5f);  // degrees: a real lean
  EXPECT_LT(roll(barred), 0.6f * roll(loose));
  EXPECT_GT(roll(barred), 0.3f * roll(loose));
  for (Wheel* w : barred.wheels) EXPECT_TRUE(w->IsGrounded());
}

// Launching with the rear wheels spinning and the body pushed sideways: each step the wheel keeps the
// mean of its last value and the contact's slip, and the normalised slips follow from it.
TEST_F(WheelTest, SlipIsTheRunningMeanOfTheContactsSlip) {
  auto v = OnFloor();
  ctx.Simulate(1);
  Wheel* w = v.wheels[2];
  v.body->SetVelocity({3, 0, 0});
  int changing = 0;
  for (int i = 0; i < 40; ++i) {
    v.colliders[2]->motorTorque = i < 20 ? 1500.0f : 0.0f;
    const float forward = w->CurrentForwardSlip, sideways = w->CurrentSidewaysSlip;
    ctx.Step();
    ASSERT_TRUE(w->IsGrounded()) << i;
    const float contact = std::fabs(w->Hit.forwardSlip), side = std::fabs(w->Hit.sidewaysSlip);
    EXPECT_NEAR(w->CurrentForwardSlip, (forward + contact) * 0.5f, 1e-6f) << i;
    EXPECT_NEAR(w->CurrentSidewaysSlip, (sideways + side) * 0.5f, 1e-6f) << i;
    EXPECT_NEAR(w->ForwardSlipNormalized, w->CurrentForwardSlip / 0.4f, 1e-5f) << i;
    EXPECT_NEAR(w->SidewaysSlipNormalized, w->CurrentSidewaysSlip / 0.2f, 1e-5f) << i;
    EXPECT_EQ(w->SlipNormalized, std::max(w->ForwardSlipNormalized, w->SidewaysSlipNormalized)) << i;
    if (std::fabs(contact - forward) > 0.02f || std::fabs(side - sideways) > 0.02f) ++changing;
  }
  EXPECT_GT(changing, 10);  // the mean was not the contact's own value
}

// A wheel spinning in the air, seen by a camera, over frames shorter than a physics step: the visual
// wheel turns by RPM x frame time x 6.28 degrees, and moves 30 % of the way to the collider's pose
// each frame, however long; the hub goes where the visual wheel goes but never spins.
TEST_F(WheelTest, TheVisualWheelSpinsPerSecondAndFollowsPerFrameTheHubDoesNotSpin) {
  ctx.runtime.AddSystem(&renderer);
  engine::SceneObject* eye = ctx.Create("camera");
  eye->SetTag("MainCamera");
  eye->SetPositionAndRotation({0, 53, -12}, Quaternion::LookRotation({0, -3, 12}));
  eye->AddComponent<engine::Camera>();
  auto v = Floating();
  Wheel* w = v.wheels[1];
  engine::SceneObject* hub = ctx.Create("hub", &w->Owner());
  w->WheelHub = hub;
  v.colliders[1]->motorTorque = 100;
  ctx.Simulate(0.6);
  v.colliders[1]->motorTorque = 0;
  ASSERT_TRUE(v.vehicle->VehicleIsVisible());
  const float rpm = v.colliders[1]->rpm();
  ASSERT_GT(rpm, 200);
  const Vector3 pose = w->LocalPosition;
  ASSERT_GT(pose.Magnitude(), 0.1f);
  const float frames[] = {0.004f, 0.012f};  // 0.016 s in all: no physics step runs
  for (float seconds : frames) {
    w->CurrentRotateAngle = 0;
    v.views[1]->SetLocalPosition(Vector3::Zero());
    ctx.Frame(seconds);
    ASSERT_EQ(v.colliders[1]->rpm(), rpm) << seconds;
    EXPECT_NEAR(w->CurrentRotateAngle, rpm * seconds * 6.28f, 1e-3f) << seconds;
    EXPECT_LT((v.views[1]->LocalPosition() - pose * 0.3f).Magnitude(), 1e-5f) << seconds;
    const Quaternion spin = Quaternion::AngleAxis(w->CurrentRotateAngle, Vector3::Right());
    EXPECT_LT(Angle(v.views[1]->LocalRotation(), spin), 0.01f) << seconds;
    EXPECT_LT(Angle(hub->LocalRotation(), Quaternion::Identity()), 0.01f) << seconds;
    EXPECT_EQ(hub->LocalPosition(), v.views[1]->LocalPosition()) << seconds;
  }
  ctx.runtime.RemoveSystem(&renderer);
}

// A reset takes the car off whatever it stood on: no slip, and the default surface's grip until the
// tyres touch something again.
TEST_F(WheelTest, AResetForgetsTheSlipAndTheSurface) {
  auto v = OnFloor();
  floor->AddComponent<Zavrin::ObjectGroundEntity>()->GroundType = Zavrin::GroundType::Sand;
  ctx.Simulate(1);
  v.body->SetVelocity({2, 0, 0});
  ctx.Step(2);
  const Zavrin::GroundConfig* sand = Zavrin::GroundDetection::GetGroundConfig(Zavrin::GroundType::Sand);
  for (Wheel* w : v.wheels) {
    ASSERT_EQ(w->CurrentGroundConfig(), sand);
    ASSERT_GT(w->CurrentSidewaysSlip, 0);
  }
  v.vehicle->ResetVehicle();
  for (Wheel* w : v.wheels) {
    EXPECT_EQ(w->CurrentForwardSlip, 0);
    EXPECT_EQ(w->CurrentSidewaysSlip, 0);
    EXPECT_EQ(w->SlipNormalized, 0);
    EXPECT_EQ(w->CurrentGroundConfig(), Zavrin::GroundDetection::GetDefaultGroundConfig());
    EXPECT_EQ(w->GroundStiffness, 1.0f);
  }
}

TEST_F(WheelTest, DamageTwistsTheVisualPartsAndDeathLetsTheWheelGo) {
  auto v = OnFloor();
  ctx.Simulate(0.5);
  Wheel* w = v.wheels[0];
  engine::SceneObject* view = v.views[0];
  engine::SceneObject* rim = view->FindChild("rim");
  engine::SceneObject* valve = view->FindChild("valve");
  const Quaternion valveStart = Quaternion::AngleAxis(90, Vector3::Right());

  w->SetDamage(40);  // 5 degrees for the full 100 health: 2 degrees, about each part's own up
  EXPECT_EQ(w->Health, 60);
  EXPECT_LT(Angle(rim->LocalRotation(), Quaternion::AngleAxis(2, Vector3::Up())), 1e-3f);
  EXPECT_LT(Angle(valve->LocalRotation(), valveStart * Quaternion::AngleAxis(2, Vector3::Up())), 1e-3f);

  w->SetDamage(60);  // dies
  EXPECT_TRUE(w->IsDead());
  EXPECT_FALSE(w->Enabled());
  EXPECT_FALSE(v.colliders[0]->Enabled());
  EXPECT_FALSE(w->IsGrounded());
  EXPECT_EQ(w->CurrentSidewaysSlip, 0);
  EXPECT_EQ(view->Parent(), nullptr);
  EXPECT_TRUE(view->GetComponent<engine::SphereCollider>()->Enabled());
  auto* loose = view->GetComponent<engine::RigidBody>();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->mass, 20);
  EXPECT_LT(Angle(rim->LocalRotation(), Quaternion::AngleAxis(5, Vector3::Up())), 1e-3f);

  w->SetDamage(10);  // no health to lose, but the loose parts still show the hit
  EXPECT_EQ(w->Health, 0);
  EXPECT_LT(Angle(rim->LocalRotation(), Quaternion::AngleAxis(5.5f, Vector3::Up())), 1e-3f);
  ctx.Simulate(0.5);  // the car carries on without it

  w->RestoreObject();
  EXPECT_EQ(w->Health, 100);
  EXPECT_TRUE(w->Enabled());
  EXPECT_TRUE(v.colliders[0]->Enabled());
  EXPECT_EQ(view->Parent(), &w->Owner());
  EXPECT_FALSE(view->GetComponent<engine::SphereCollider>()->Enabled());
  EXPECT_EQ(rim->LocalRotation(), Quaternion::Identity());
  EXPECT_EQ(valve->LocalRotation(), valveStart);
  ctx.Step();
  EXPECT_EQ(view->GetComponent<engine::RigidBody>(), nullptr);
  ctx.Simulate(1);
  EXPECT_TRUE(w->IsGrounded());
}

TEST_F(WheelTest, AWheelWithoutItsVehicleOrPartsSaysSoAndTheSceneRunsOn) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  auto* cart = ctx.Create("cart");
  cart->AddComponent<engine::RigidBody>();
  auto* axle = ctx.Create("axle", cart);
  axle->AddComponent<engine::WheelCollider>();
  Wheel* orphan = axle->AddComponent<Wheel>();
  EXPECT_TRUE(ctx.log.Contains("[Wheel] Parents without CarController"));
  EXPECT_TRUE(ctx.log.Contains("[axle] Wheel without a WheelView"));
  EXPECT_NE(orphan->WheelCollider(), nullptr);  // the rest of the set-up ran
  ctx.Step();
  EXPECT_EQ(axle->GetComponent<Wheel>(), nullptr);  // removed itself

  auto v = test::CreateWheeledVehicle(ctx, {0, 50, 0});
  auto* bare = ctx.Create("bare wheel", v.root)->AddComponent<Wheel>();
  EXPECT_TRUE(ctx.log.Contains("[bare wheel] Wheel without a WheelCollider on its object"));
  ctx.Step(3);
  EXPECT_FALSE(bare->IsGrounded());
  EXPECT_EQ(bare->RPM(), 0);
  bare->SetMotorTorque(100, true);
  bare->SetDamage(500);  // dies without a visual wheel to drop
  EXPECT_TRUE(bare->IsDead());
  ctx.Step();
}

}  // namespace
