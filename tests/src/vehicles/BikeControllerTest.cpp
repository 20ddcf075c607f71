// The motorbike: its lean against the ground and the roll rate towards a lean target, the wheels'
// shift with the lean, the centre of mass moved by the pitch input, air control, reverse, the crash
// by velocity change and by rolling back, the reset, and a bike missing its parts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/AnimationCurve.h"
#include "engine/core/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "support/EventWatcher.h"
#include "support/VehicleFixture.h"
#include "vehicles/BikeController.h"
#include "vehicles/BikeWheel.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::BikeController;

constexpr float kWheelRadius = 0.31f;
constexpr float kTravel = 0.14f;
const Vector3 kCom{0, 0.55f, 0};
const Vector3 kFrontCom{0, 0.55f, 0.35f};
const Vector3 kRearCom{0, 0.55f, -0.35f};

// The lean gets to 40 degrees at 20 m/s; the roll rate is 3 rad/s at 90 degrees of lean error.
float RollRate(float error) { return std::fabs(error) / 90 * 3; }

class BikeTest : public ::testing::Test {
 protected:
  // A 200 kg bike with its wheels 1.4 m apart, front first, standing at `position` (y of its root on
  // the ground) turned by `rotation`.
  BikeController* Build(const Vector3& position, const Quaternion& rotation = Quaternion::Identity(),
                        const std::function<void(BikeController&)>& alter = {}) {
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
    engine::Mesh* mesh = ctx.assets.Add("meshes/bike " + std::to_string(count_++),
                                        engine::PrimitiveMeshes::Box({0.3f, 0.6f, 1.6f}));
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("bike");
    root->SetPositionAndRotation(position, rotation);
    body = root->AddComponent<engine::RigidBody>();
    body->mass = 200;
    body->allowSleeping = false;
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->size = {0.3f, 0.6f, 1.6f};
    box->center = {0, 0.7f, 0};
    engine::SceneObject* shell = ctx.Create("frame", root);
    shell->SetLocalPosition({0, 0.7f, 0});
    shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    shell->AddComponent<engine::MeshRenderer>();
    auto point = [&](const char* name, const Vector3& at) {
      engine::SceneObject* o = ctx.Create(name, root);
      o->SetLocalPosition(at);
      return o;
    };
    bike = root->AddComponent<BikeController>();
    bike->COM = point("COM", kCom);
    bike->FrontComPosition = point("FrontComPosition", kFrontCom);
    bike->RearComPosition = point("RearComPosition", kRearCom);
    bike->Handlebar = point("Handlebar", {0, 1.0f, 0.55f});
    bike->FrontFork = point("FrontFork", {0, 0.9f, 0.6f});
    bike->RearFork = point("RearFork", {0, 0.42f, -0.12f});
    bike->Gearbox.GearsRatio = {3, 2};
    bike->Gearbox.MainRatio = 4;
    bike->Gearbox.ReversGearRatio = 3;
    bike->Gearbox.AutomaticGearBox = false;
    bike->Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 20, 1);
    bike->Steer.MaxVelocityAngleForHelp = 0;  // no drift help on two wheels
    bike->Bike.SpeedRollAngle = engine::AnimationCurve::Linear(0, 0, 20, 40);
    bike->Bike.RollAngualrLimit = engine::AnimationCurve::Linear(0, 0, 90, 3);
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* w =
          point(i == 0 ? "Wheel Front" : "Wheel Rear", {0, kWheelRadius, i == 0 ? 0.7f : -0.7f});
      auto* collider = w->AddComponent<engine::WheelCollider>();
      collider->radius = kWheelRadius;
      collider->suspensionDistance = kTravel;
      collider->center = {0, 0.5f * kTravel, 0};
      collider->suspensionSpring = {22000, 2000, 0.5f};
      auto* wheel = w->AddComponent<Zavrin::BikeWheel>();
      wheel->SteerPercent = i == 0 ? 1.0f : 0.0f;
      wheel->DriveWheel = i == 1;
      wheel->MaxBrakeTorque = 600;
      engine::SceneObject* view = ctx.Create("view", w);
      view->SetLocalPosition(Vector3::Zero());
      wheel->WheelView = view;
      bike->Wheels.emplace_back(wheel);
    }
    control = root->AddComponent<test::ScriptedCarControl>();
    bike->SetCarControl(control);
    if (alter) alter(*bike);
    ctx.runtime.EndConstruction();
    return bike;
  }
  BikeController* Floating(const Quaternion& rotation = Quaternion::Identity()) {
    Build({0, 50, 0}, rotation);
    body->useGravity = false;
    return bike;
  }
  BikeController* OnFloor() {
    test::AddFloor(ctx);
    Build({0, 0, 0});
    ctx.Step(2);
    return bike;
  }
  Vector3 LocalAngular() const { return bike->Owner().InverseTransformDirection(body->AngularVelocity()); }
  Vector3 CentreOfMass() const { return body->CenterOfMass(); }
  // The bike's own step on the pose given, from the wheels' last contacts.
  void RunAt(const Quaternion& rotation, const Vector3& velocity = Vector3::Zero()) {
    body->SetRotation(rotation);
    body->SetVelocity(velocity);
    body->SetAngularVelocity(Vector3::Zero());
    bike->PrevVelocity = bike->Owner().InverseTransformDirection(velocity);
    bike->PerPhysicsStep();
  }

  test::SceneTestContext ctx;
  BikeController* bike = nullptr;
  engine::RigidBody* body = nullptr;
  test::ScriptedCarControl* control = nullptr;
  int count_ = 0;
};

TEST_F(BikeTest, RollRateDrivesTheLeanTowardsItsTargetAndTheWheelsShiftWithTheLean) {
  OnFloor();
  struct Row {
    const char* what;
    float lean;        // degrees, negative to the right, as the bike stands
    float speed;       // m/s forwards
    float horizontal;  // steering input
    float target;      // expected lean target
  } rows[] = {
      {"straight, leaning left", 10, 0, 0, 0},
      {"straight, leaning right", -10, 0, 0, 0},
      {"full right at 15 m/s: lean right into it", 0, 15, 1, -30},
      {"half left at 10 m/s", 0, 10, -0.5f, 10},
      {"leaning 45 left while steering right at 5 m/s", 45, 5, 1, -10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    control->horizontal = r.horizontal;
    // The lean is about the bike's forward axis: a roll of +z tilts the top to the left.
    const Quaternion pose = Quaternion::AngleAxis(r.lean, Vector3::Forward());
    // The vehicle learns its speed; set as the previous velocity too, or it is a jolt that crashes.
    body->SetVelocity({0, 0, r.speed});
    bike->PrevVelocity = {0, 0, r.speed};
    ctx.Step();
    RunAt(pose, {0, 0, r.speed});
    EXPECT_NEAR(bike->Lean(), r.lean, 0.05f);
    EXPECT_NEAR(bike->LeanTarget(), r.target, 0.05f);
    const float error = r.target - r.lean;
    EXPECT_NEAR(LocalAngular().z, error >= 0 ? RollRate(error) : -RollRate(error), 2e-3f);
    // Both wheels shift the other way from the lean, 0.1 m at 90 degrees.
    for (const auto& w : bike->Wheels) EXPECT_NEAR(w->Owner().LocalPosition().x, -0.1f * r.lean / 90, 1e-4f);
    body->SetRotation(Quaternion::Identity());
    body->SetAngularVelocity(Vector3::Zero());
  }
  EXPECT_FALSE(bike->InCrash());
}

TEST_F(BikeTest, PitchInputMovesTheCentreOfMassUntilTheRaisedEndReachesTheHeightLimit) {
  OnFloor();
  // Nose up or down by turning about the bike's right axis: 0.5 m of height between the wheels.
  const float halfMetre = std::asin(0.5f / 1.4f) * 180 / 3.14159265f;
  const Quaternion noseUp = Quaternion::AngleAxis(-halfMetre, Vector3::Right());
  const Quaternion noseDown = Quaternion::AngleAxis(halfMetre, Vector3::Right());
  struct Row {
    const char* what;
    float pitch;
    Quaternion pose;
    Vector3 expected;
  } rows[] = {
      {"held back on the level", -1, Quaternion::Identity(), kRearCom},
      {"held back, front 0.5 m up: half-way back", -1, noseUp, (kRearCom + kCom) * 0.5f},
      {"forwards on the level", 1, Quaternion::Identity(), kFrontCom},
      {"forwards, front up: the full shift", 1, noseUp, kFrontCom},
      {"forwards, rear 0.5 m up: half-way back", 1, noseDown, (kFrontCom + kCom) * 0.5f},
      {"let go", 0, noseUp, kCom},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    control->pitch = r.pitch;
    RunAt(r.pose);
    ASSERT_TRUE(bike->VehicleIsGrounded());
    EXPECT_NEAR(Vector3::Distance(CentreOfMass(), r.expected), 0, 2e-3f);
    EXPECT_EQ(bike->AdditionalPitchAngular, 0);
  }
}

TEST_F(BikeTest, InTheAirPitchAndSteeringTurnTheBike) {
  Floating();
  ctx.Step();
  struct Row {
    float pitch, horizontal;
  } rows[] = {{1, 0}, {-0.5f, 0}, {0, 1}, {0.5f, -1}};
  for (const Row& r : rows) {
    control->pitch = r.pitch;
    control->horizontal = r.horizontal;
    body->SetAngularVelocity(Vector3::Zero());
    ctx.Step();
    EXPECT_NEAR(LocalAngular().x, 2 * 0.02f * r.pitch, 1e-4f);
    EXPECT_NEAR(LocalAngular().y, 2 * 0.02f * r.horizontal, 1e-4f);
  }
  body->SetAngularVelocity(Vector3::Zero());
  body->SetRotation(Quaternion::Identity());
}

TEST_F(BikeTest, ReverseApproachesItsSpeedByAFixedStep) {
  Floating();
  bike->StartEngineInAwake = true;
  ctx.Step();
  bike->SetCurrentGear(-1);
  control->brakeReverse = 1;
  float previous = 0;
  for (int i = 1; i <= 40; ++i) {
    ctx.Step();
    const float forward = bike->Owner().InverseTransformDirection(body->Velocity()).z;
    EXPECT_NEAR(forward, std::max(-0.1f * i, -3.0f), 1e-4f) << "step " << i;
    EXPECT_GE(previous - forward, -1e-5f);
    previous = forward;
  }
  // Half the pedal: half the speed.
  control->brakeReverse = 0.5f;
  ctx.Simulate(1);
  EXPECT_NEAR(bike->Owner().InverseTransformDirection(body->Velocity()).z, -1.5f, 1e-4f);
}

TEST_F(BikeTest, AHardVelocityChangeCrashesTheBikeOnceAndTheResetGivesItBack) {
  struct Row {
    float change;  // m/s between two steps
    bool crash;
  } rows[] = {{10.1f, true}, {9.9f, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.change);
    Floating();
    {
      test::EventWatcher<> crashes(bike->OnCrashAction);
      control->pitch = 1;
      body->SetVelocity({0, 0, 5});
      ctx.Step(2);
      body->SetVelocity({r.change, 0, 5});
      ctx.Step();
      EXPECT_EQ(bike->InCrash(), r.crash);
      EXPECT_EQ(bike->BlockControl(), r.crash);
      ctx.Step(5);
      EXPECT_EQ(crashes.Count(), r.crash ? 1u : 0u);
      if (r.crash) {
        // Crashed: the centre of mass is back at COM whatever the pitch, no balance help.
        EXPECT_NEAR(Vector3::Distance(CentreOfMass(), kCom), 0, 1e-5f);
        bike->ResetVehicle();
        EXPECT_FALSE(bike->InCrash());
        EXPECT_FALSE(bike->BlockControl());
        EXPECT_EQ(bike->PrevVelocity, Vector3::Zero());
      }
    }  // the watcher lets go before the bike goes
    ctx.runtime.DestroyImmediate(&bike->Owner());
  }
}

TEST_F(BikeTest, RollingBackTooFastCrashesOnTheGroundButNotInTheAir) {
  OnFloor();
  {
    test::EventWatcher<> crashes(bike->OnCrashAction);
    // 5 m/s back is allowed (and builds up in small steps, no jolt).
    for (float v = -1; v >= -5; v -= 1) {
      body->SetVelocity({0, 0, v});
      ctx.Step();
    }
    EXPECT_FALSE(bike->InCrash());
    body->SetVelocity({0, 0, -6});
    ctx.Step();
    EXPECT_TRUE(bike->InCrash());
    EXPECT_EQ(crashes.Count(), 1u);
  }

  ctx.runtime.DestroyImmediate(&bike->Owner());
  Floating();
  for (float v = -1; v >= -6; v -= 1) {
    body->SetVelocity({0, 0, v});
    ctx.Step();
  }
  EXPECT_FALSE(bike->InCrash());
}

TEST_F(BikeTest, ABikeWithoutItsForksOrAWheelIsNamedAndStillRuns) {
  test::AddFloor(ctx);
  Build({0, 0, 0}, Quaternion::Identity(), [](BikeController& b) {
    b.FrontFork = {};
    b.Handlebar = {};
    b.Wheels.pop_back();
  });
  EXPECT_TRUE(ctx.log.Contains("[bike] BikeController without FrontFork"));
  EXPECT_TRUE(ctx.log.Contains("[bike] BikeController without Handlebar"));
  EXPECT_TRUE(ctx.log.Contains("[bike] BikeController needs its front and rear wheel"));
  ctx.Simulate(1);  // no balance help: it may fall, but nothing breaks
  EXPECT_FALSE(bike->InCrash());
}

TEST_F(BikeTest, InViewTheHandlebarSteersTheForkMeetsTheWheelAndTheWheelsOnlySpin) {
  engine::HeadlessRenderer renderer;
  ctx.runtime.AddSystem(&renderer);
  engine::SceneObject* eye = ctx.Create("camera");
  eye->SetTag("MainCamera");
  eye->SetPositionAndRotation({4, 1.5f, 0}, Quaternion::LookRotation({-4, -1, 0}));
  eye->AddComponent<engine::Camera>();
  OnFloor();
  // The front suspension moved 5 cm up its object: the front wheel rests 5 cm off the origin.
  bike->FrontWheel()->WheelCollider()->center.y += 0.05f;
  bike->StartEngine();
  bike->SetCurrentGear(1);
  bike->Steer.EnableSteerLimit = false;
  bike->Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 180, 100);
  bike->Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 180, 100);
  control->horizontal = 1;  // full lock at a crawl
  control->acceleration = 0.3f;
  ctx.Simulate(1);
  ASSERT_TRUE(bike->VehicleIsVisible());
  ASSERT_GT(std::fabs(bike->CurrentSteerAngle), 5);
  const Quaternion bar =
      bike->HandlebarAwakeRotation * Quaternion::AngleAxis(bike->CurrentSteerAngle, Vector3::Up());
  EXPECT_LT(Quaternion::Angle(bike->Handlebar->LocalRotation(), bar), 0.01f);
  for (const auto& w : bike->Wheels) {
    const engine::SceneObject& view = *w->WheelView.Get();
    EXPECT_EQ(view.LocalPosition(), Vector3::Zero()) << "a bike wheel's view is not moved";
    const Vector3 axle = view.LocalRotation() * Vector3::Right();
    EXPECT_GT(axle.x, 0.9999f) << "a bike wheel's view only spins about its axle";
  }
  EXPECT_NE(bike->RearWheel()->WheelView->LocalRotation(), Quaternion::Identity()) << "the driven wheel spun";
  // Standing still: the fork has followed the front wheel's pose in the wheel's own frame.
  control->acceleration = 0;
  control->brakeReverse = 1;
  ctx.Simulate(1.5);
  const Zavrin::Wheel* front = bike->FrontWheel();
  const Vector3 q = front->Owner().InverseTransformPoint(front->Position);
  EXPECT_NEAR(std::fabs(q.y), 0.05f, 0.01f) << "the wheel sits off its object's origin";
  EXPECT_LT(Vector3::Distance(bike->FrontFork->LocalPosition(), bike->FrontForkAwakePosition + q), 0.002f);
  ctx.runtime.RemoveSystem(&renderer);
}

TEST_F(BikeTest, AMissingSwingArmPivotIsMadeAroundTheArm) {
  test::AddFloor(ctx);
  Build({0, 0, 0});
  engine::SceneObject* pivot = bike->RearForkParent.Get();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->Name(), "RearFork_Parent");
  EXPECT_EQ(bike->RearFork->Parent(), pivot);
  EXPECT_EQ(pivot->Parent(), &bike->Owner());
  EXPECT_NEAR(Vector3::Distance(pivot->LocalPosition(), {0, 0.42f, -0.12f}), 0, 1e-6f);
  EXPECT_NEAR(Vector3::Distance(bike->RearFork->LocalPosition(), Vector3::Zero()), 0, 1e-6f);
}

}  // namespace
