// The vehicle base: speed and drift angle, units, its measured box and detection trigger, the reset,
// collision events, visibility sampling and what a vehicle missing its parts still does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "support/EventWatcher.h"
#include "support/VehicleFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class VehicleControllerTest : public ::testing::Test {
 protected:
  test::SceneTestContext ctx;
};

TEST_F(VehicleControllerTest, VelocityAngleAndDirectionFollowTheHorizontalVelocity) {
  test::AddGameSettings(ctx);
  auto v = test::CreateWheeledVehicle(ctx, {0, 50, 0});
  v.body->useGravity = false;  // floating: the velocity stays as set
  struct Row {
    float yaw;  // vehicle heading, degrees
    Vector3 velocity;
    float angle;
    int direction;
  } rows[] = {
      {0, {0, 0, 0}, 0, 0},          // at rest
      {0, {0, 0, 10}, 0, 1},         // straight ahead
      {0, {10, 0, 0}, 90, -1},       // sliding right: 90 already counts as backwards
      {0, {-10, 0, 0}, -90, -1},     // sliding left
      {0, {5, 0, 5}, 45, 1},         // drifting right while going forwards
      {0, {0, 0, -10}, -180, -1},    // straight back reads as -180
      {0, {0, 0, 1}, 0, 1},          // exactly 1 m/s is moving
      {0, {0, 0, 0.99f}, 0, 0},      // just under 1 m/s is not
      {0, {0.05f, 0, 0.05f}, 0, 0},  // under 0.1 m/s across the ground: no angle
      {0, {0.3f, -10, 0}, 90, -1},   // the fall adds to the speed, not to the angle
      {90, {0, 0, 10}, -90, -1},     // facing +x, moving along +z is to the vehicle's left
      {90, {10, 0, 0}, 0, 1},        // facing +x, moving along +x is ahead
  };
  float previous = 0;
  for (const Row& r : rows) {
    v.body->SetRotation(Quaternion::AngleAxis(r.yaw, Vector3::Up()));
    v.body->SetAngularVelocity(Vector3::Zero());
    v.body->SetVelocity(r.velocity);
    ctx.Step();
    const std::string label = "yaw " + std::to_string(r.yaw) + " v " + std::to_string(r.velocity.x) + "," +
                              std::to_string(r.velocity.y) + "," + std::to_string(r.velocity.z);
    EXPECT_NEAR(v.vehicle->VelocityAngle(), r.angle, 1e-3f) << label;
    EXPECT_EQ(v.vehicle->VehicleDirection(), r.direction) << label;
    EXPECT_NEAR(v.vehicle->CurrentSpeed(), r.velocity.Magnitude(), 1e-4f) << label;
    EXPECT_NEAR(v.vehicle->PrevVelocityAngle(), previous, 1e-3f) << label;
    previous = v.vehicle->VelocityAngle();
  }
  EXPECT_FALSE(v.vehicle->VehicleIsGrounded());  // no wheel touched anything up here
}

TEST_F(VehicleControllerTest, SpeedInHourFollowsTheMeasurementSystem) {
  Zavrin::GameSettings* settings = test::AddGameSettings(ctx);
  auto v = test::CreateWheeledVehicle(ctx, {0, 50, 0});
  v.body->useGravity = false;
  v.body->SetVelocity({0, 0, 10});
  ctx.Step();
  EXPECT_NEAR(v.vehicle->SpeedInHour(), 36.0f, 1e-4f);
  settings->EnumMeasurementSystem = Zavrin::MeasurementSystem::Mile;
  EXPECT_NEAR(v.vehicle->SpeedInHour(), 22.369363f, 1e-4f);
}

TEST_F(VehicleControllerTest, MeasuresItsBoxInItsOwnAxesAndWrapsItInADetectionTrigger) {
  test::AddGameSettings(ctx, 9);
  const Quaternion heading = Quaternion::AngleAxis(30, Vector3::Up());
  auto v = test::CreateWheeledVehicle(ctx, {5, 2, -3}, heading);

  // Body -0.3..0.7 high, visual wheels reach 0.925 sideways and 0.78 down; the body is the longest.
  const engine::Bounds& b = v.vehicle->Bounds();
  EXPECT_NEAR(b.center.x, 0, 1e-4f);
  EXPECT_NEAR(b.center.y, -0.04f, 1e-4f);
  EXPECT_NEAR(b.center.z, 0, 1e-4f);
  EXPECT_NEAR(b.extents.x, 0.925f, 1e-4f);
  EXPECT_NEAR(b.extents.y, 0.74f, 1e-4f);
  EXPECT_NEAR(b.extents.z, 2.1f, 1e-4f);
  EXPECT_NEAR(v.vehicle->Size(), 4.2f, 1e-4f);
  EXPECT_LT(Quaternion::Angle(v.root->Rotation(), heading), 1e-3f);  // the heading is given back

  // With no base views given, the largest renderer stands for the vehicle.
  ASSERT_EQ(v.vehicle->BaseViews.size(), 1u);
  EXPECT_EQ(v.vehicle->BaseViews[0].Get(), v.bodyRenderer);

  engine::SceneObject* detection = v.root->FindChild("Collider for AI detection");
  ASSERT_NE(detection, nullptr);
  EXPECT_EQ(detection->Layer(), 9);
  EXPECT_EQ(detection->LocalPosition(), Vector3::Zero());
  auto* box = detection->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_NEAR(box->size.x, 1.85f, 1e-4f);
  EXPECT_NEAR(box->size.y, 1.48f, 1e-4f);
  EXPECT_NEAR(box->size.z, 4.2f, 1e-4f);
  EXPECT_NEAR(box->center.y, -0.04f, 1e-4f);
}

TEST_F(VehicleControllerTest, GivenBaseViewsAreKept) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  test::AddGameSettings(ctx);
  // Build, then clone with a wheel's renderer named as the only base view.
  auto v = test::CreateWheeledVehicle(ctx, {0, 0, 0});
  auto* wheelRenderer = v.views[0]->GetComponent<engine::MeshRenderer>();
  v.vehicle->BaseViews = {wheelRenderer};
  engine::SceneObject* copy = ctx.runtime.Instantiate(*v.root);
  auto* copied = copy->GetComponent<Zavrin::VehicleController>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->BaseViews.size(), 1u);
  EXPECT_EQ(copied->BaseViews[0]->Owner().Name(), "view");
  EXPECT_NE(copied->BaseViews[0].Get(), wheelRenderer);  // the copy's own wheel
}

TEST_F(VehicleControllerTest, ResetStandsTheCarUprightTwoMetresUpKeepingItsHeading) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  // Upside down, facing north-east (45 degrees from +z towards +x).
  auto v = test::CreateWheeledVehicle(ctx, {3, 1, 4}, Quaternion::Euler(0, 45, 180));
  v.body->SetVelocity({4, -2, 1});
  v.body->SetAngularVelocity({1, 2, 3});
  v.wheels[0]->CurrentForwardSlip = 0.3f;
  v.wheels[0]->SlipNormalized = 0.7f;

  std::vector<std::string> order;
  v.vehicle->BeforeResetVehicleAction.Add(
      [&] { order.push_back("before at y " + std::to_string(v.root->Position().y)); });
  v.vehicle->AfterResetVehicleAction.Add(
      [&] { order.push_back("after at y " + std::to_string(v.root->Position().y)); });
  v.vehicle->ResetVehicle();

  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "before at y 1.000000");
  EXPECT_EQ(order[1], "after at y 3.000000");
  EXPECT_NEAR((v.root->Position() - Vector3{3, 3, 4}).Magnitude(), 0, 1e-4f);
  EXPECT_LT(Quaternion::Angle(v.root->Rotation(), Quaternion::AngleAxis(45, Vector3::Up())), 0.01f);
  EXPECT_EQ(v.body->Velocity(), Vector3::Zero());
  EXPECT_EQ(v.body->AngularVelocity(), Vector3::Zero());
  // The wheels forget their slip with the reset.
  EXPECT_EQ(v.wheels[0]->CurrentForwardSlip, 0);
  EXPECT_EQ(v.wheels[0]->SlipNormalized, 0);
}

// A car reset beside a wall comes down clear of it, moved out across the wall by as much as the
// wall stands inside its footprint (its box and a margin of 0.2 m), and along nothing else; between
// two walls closer than its width there is nowhere to go on that axis and it stays.
TEST_F(VehicleControllerTest, AResetBesideAWallComesDownClearOfIt) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  constexpr float kMargin = 0.2f;
  struct Row {
    const char* name;
    float heading;               // degrees
    std::vector<Vector3> walls;  // centres of 1 m tall walls
    std::vector<Vector3> sizes;
    Vector3 moved;  // in the car's own axes: right, up (the lift aside), forward
  };
  auto v = test::CreateWheeledVehicle(ctx, {0, 1, 0});
  ctx.Step();
  const Vector3 e = v.vehicle->Bounds().extents, c = v.vehicle->Bounds().center;
  const float side = c.x + e.x + kMargin, nose = c.z + e.z + kMargin;
  const Row rows[] = {
      {"leaning on a wall to its right", 0, {{0.6f + 0.3f, 0.5f, 0}}, {{0.6f, 1, 20}}, {0.6f - side, 0, 0}},
      {"nose against a wall, facing +x", 90, {{1.5f + 0.3f, 0.5f, 0}}, {{0.6f, 1, 20}}, {0, 0, 1.5f - nose}},
      {"between walls closer than its width",
       0,
       {{0.6f + 0.3f, 0.5f, 0}, {-0.6f - 0.3f, 0.5f, 0}},
       {{0.6f, 1, 20}, {0.6f, 1, 20}},
       {0, 0, 0}},
      {"a wall farther than its margin", 0, {{side + 0.05f + 0.3f, 0.5f, 0}}, {{0.6f, 1, 20}}, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<engine::SceneObject*> walls;
    for (size_t i = 0; i < r.walls.size(); ++i) {
      engine::SceneObject* wall = ctx.Create("wall");
      wall->SetPosition(r.walls[i]);
      wall->AddComponent<engine::BoxCollider>()->size = r.sizes[i];
      walls.push_back(wall);
    }
    const Quaternion heading = Quaternion::AngleAxis(r.heading, Vector3::Up());
    v.body->SetPosition({0, 1, 0});
    v.body->SetRotation(heading);
    ctx.Step();
    v.body->SetPosition({0, 1, 0});
    v.body->SetRotation(heading);
    v.vehicle->ResetVehicle();
    const Vector3 d = v.root->Position() - Vector3{0, 1, 0};
    EXPECT_NEAR(Vector3::Dot(d, heading * Vector3::Right()), r.moved.x, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(d, heading * Vector3::Forward()), r.moved.z, 1e-3f);
    EXPECT_NEAR(d.y, 2.0f, 1e-4f);
    for (engine::SceneObject* wall : walls) ctx.runtime.DestroyImmediate(wall);
  }
}

TEST_F(VehicleControllerTest, CollisionsAreReportedOnFirstContactAndWhileTheyLast) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  auto v = test::CreateWheeledVehicle(ctx, {0, test::kTestVehicleRideHeight, 0});
  test::EventWatcher<Zavrin::VehicleController*, const engine::Collision&> enter(v.vehicle->CollisionAction);
  test::EventWatcher<Zavrin::VehicleController*, const engine::Collision&> stay(
      v.vehicle->CollisionStayAction);
  ctx.Simulate(1);
  EXPECT_EQ(enter.Count(), 0u);  // standing on its wheels touches nothing

  engine::SceneObject* crate = ctx.Create("crate");
  crate->SetPosition({0, 2.0f, 0});  // 0.47 m above the roof
  crate->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  crate->AddComponent<engine::RigidBody>()->mass = 20;
  ctx.Simulate(2);  // falls onto the roof and stays there
  ASSERT_GE(enter.Count(), 1u);
  EXPECT_EQ(std::get<0>(enter.calls.front()), v.vehicle);
  EXPECT_EQ(std::get<1>(enter.calls.front()).gameObject.Get(), crate);
  EXPECT_GT(stay.Count(), 10u);
  EXPECT_EQ(std::get<0>(stay.Last()), v.vehicle);
}

TEST_F(VehicleControllerTest, GroundedWhileAnyWheelTouches) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  auto v = test::CreateWheeledVehicle(ctx, {0, test::kTestVehicleRideHeight + 0.2f, 0});
  ctx.Simulate(2);
  EXPECT_TRUE(v.vehicle->VehicleIsGrounded());
  v.wheels[0]->SetDamage(1000);  // a dead wheel no longer counts as touching
  v.wheels[1]->SetDamage(1000);
  ctx.Step();
  EXPECT_FALSE(v.wheels[0]->IsGrounded());
  EXPECT_TRUE(v.vehicle->VehicleIsGrounded());
  v.body->useGravity = false;
  v.body->SetPosition({0, 20, 0});  // every wheel in the air
  ctx.Step(2);
  EXPECT_FALSE(v.vehicle->VehicleIsGrounded());
}

TEST_F(VehicleControllerTest, VisibilityIsSampledAtMostTwiceASecond) {
  test::AddGameSettings(ctx);
  engine::HeadlessRenderer renderer;
  ctx.runtime.AddSystem(&renderer);
  engine::SceneObject* eye = ctx.Create("camera");
  eye->SetTag("MainCamera");
  eye->SetPositionAndRotation({0, 2, -12}, Quaternion::LookRotation({0, -2, 12}));
  eye->AddComponent<engine::Camera>();
  auto v = test::CreateWheeledVehicle(ctx, {0, 0, 0});
  v.body->isKinematic = true;

  ctx.Step();
  EXPECT_FALSE(v.vehicle->VehicleIsVisible());  // nothing sampled before half a second has passed
  ctx.Simulate(0.6);
  EXPECT_TRUE(v.vehicle->VehicleIsVisible());
  eye->SetRotation(Quaternion::LookRotation({0, 0, -1}));  // looks away
  ctx.Simulate(0.2);
  EXPECT_TRUE(v.vehicle->VehicleIsVisible());  // still the sample of 0.2 s ago
  ctx.Simulate(0.4);
  EXPECT_FALSE(v.vehicle->VehicleIsVisible());
  ctx.runtime.RemoveSystem(&renderer);
}

TEST_F(VehicleControllerTest, AVehicleMissingItsPartsSaysSoAndTheSceneRunsOn) {
  test::AddGameSettings(ctx);
  auto* bare = ctx.Add<Zavrin::VehicleController>("bare");
  EXPECT_TRUE(ctx.log.Contains("[bare] VehicleController without a RigidBody on its object"));
  EXPECT_TRUE(ctx.log.Contains("[bare] VehicleController without COM"));
  EXPECT_TRUE(ctx.log.Contains("[bare] VehicleController without any MeshRenderer"));
  EXPECT_EQ(bare->Owner().FindChild("Collider for AI detection"), nullptr);
  ctx.Step(3);
  EXPECT_EQ(bare->CurrentSpeed(), 0);
  EXPECT_EQ(bare->VehicleDirection(), 0);
  bare->ResetVehicle();
  EXPECT_NEAR(bare->Owner().Position().y, 2, 1e-5f);
  bare->RestoreVehicle();
  EXPECT_TRUE(ctx.log.Contains("VehicleDamageController component not found"));
}

}  // namespace
