// The wheel collider on a real physics world: settling, holding, rolling, braking, stepping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelVehicles.h"
#include "support/SceneTestContext.h"
#include "support/TestVehicle.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class WheelColliderTest : public ::testing::Test {
 protected:
  // A big flat static floor whose top is at y = 0, optionally tilted about x.
  void Floor(float tiltDegrees = 0) {
    auto* o = ctx.Create("floor");
    o->SetRotation(Quaternion::AngleAxis(tiltDegrees, Vector3::Right()));
    o->SetPosition(o->Rotation() * Vector3{0, -0.5f, 0});
    o->AddComponent<engine::BoxCollider>()->size = {400, 1, 2000};
  }
  test::TestVehicle Vehicle(const Vector3& at, const Quaternion& r = Quaternion::Identity()) {
    return test::CreateTestVehicle(ctx.Scene(), at, r);
  }
  float Speed(const test::TestVehicle& v) const { return v.body->Velocity().Magnitude(); }

  test::SceneTestContext ctx;
};

TEST_F(WheelColliderTest, SettlesFromADropAtTheTargetCompressionWithoutJitter) {
  Floor();
  auto v = Vehicle({0, test::kTestVehicleRideHeight + 1, 0});
  ctx.Simulate(3);
  float worst = 0;
  for (int i = 0; i < 50; ++i) {
    ctx.Step();
    worst = std::max(worst, std::fabs(v.body->Velocity().y));
  }
  EXPECT_LT(worst, 0.005f);
  EXPECT_NEAR(v.root->Position().y, test::kTestVehicleRideHeight, 0.02f);
  for (auto* w : v.wheels) {
    EXPECT_TRUE(w->isGrounded());
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, w->sprungMass() * 9.81f, 0.02f * w->sprungMass() * 9.81f);
    EXPECT_NEAR(w->sprungMass(), 300, 1);  // a centred body shares its weight evenly
    EXPECT_EQ(hit.forwardSlip, 0);
    EXPECT_EQ(hit.sidewaysSlip, 0);
  }
}

// The body going (switched off, or destroyed under its wheels) takes the wheels off it; switched
// on again it stands on them as before.
TEST_F(WheelColliderTest, WheelsLetGoOfABodyThatGoesAndHoldItWhenItComesBack) {
  Floor();
  auto v = Vehicle({0, test::kTestVehicleRideHeight, 0});
  ctx.Simulate(1);
  v.body->SetEnabled(false);
  for (auto* w : v.wheels) EXPECT_EQ(w->attachedRigidbody(), nullptr);
  ctx.Step(5);
  v.body->SetEnabled(true);
  for (auto* w : v.wheels) EXPECT_EQ(w->attachedRigidbody(), v.body);
  ctx.Simulate(2);
  EXPECT_NEAR(v.root->Position().y, test::kTestVehicleRideHeight, 0.02f);
  for (auto* w : v.wheels) EXPECT_TRUE(w->isGrounded());

  ctx.runtime.DestroyImmediate(v.body);
  ctx.Simulate(0.5);  // nothing left to push: the wheels just stand there
  for (auto* w : v.wheels) EXPECT_EQ(w->attachedRigidbody(), nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(WheelColliderTest, BrakedCarStandsOnA15DegreeSlope) {
  Floor(-15);  // rises towards +z
  const Quaternion up15 = Quaternion::AngleAxis(-15, Vector3::Right());
  auto v = Vehicle(up15 * Vector3{0, test::kTestVehicleRideHeight, 0}, up15);
  v.SetBrake(3000);
  ctx.Simulate(2);
  const Vector3 start = v.root->Position();
  ctx.Simulate(10);
  EXPECT_LT((v.root->Position() - start).Magnitude(), 0.01f);
}

// A braked car on a deck that starts sliding along at 2 m/s: the tyres drag it up to speed, and once
// it holds it rides with the deck, pinned to the deck rather than to the spot where it came to rest.
TEST_F(WheelColliderTest, BrakedCarRidesAMovingPlatform) {
  auto* deck = ctx.Create("deck");
  deck->SetPosition({0, -0.5f, 0});
  deck->AddComponent<engine::BoxCollider>()->size = {40, 1, 200};
  auto* deckBody = deck->AddComponent<engine::RigidBody>();
  deckBody->isKinematic = true;
  auto v = Vehicle({0, test::kTestVehicleRideHeight, 0});
  v.SetBrake(3000);
  ctx.Simulate(2);
  const float dt = engine::Time::FixedDeltaTime();
  const Vector3 deckStart = deck->Position();
  int step = 0;
  auto ride = [&](float seconds) {
    for (const int end = step + static_cast<int>(std::lround(seconds / dt)); step < end;) {
      ++step;
      deckBody->MovePosition(deckStart + Vector3{0, 0, 2} * (static_cast<float>(step) * dt));
      ctx.Step();
    }
    return v.root->Position().z - deck->Position().z;  // the car's place on the deck
  };
  // Locked tyres slide at about half a g: up to speed in under half a second, 0.4 m behind.
  const float caughtUp = ride(1);
  const float later = ride(3);
  ASSERT_NEAR(deck->Position().z - deckStart.z, 8.0f, 1e-3f);
  EXPECT_NEAR(caughtUp, -0.4f, 0.15f);
  EXPECT_NEAR(later, caughtUp, 0.01f) << "the held car creeps over the deck";
  EXPECT_NEAR(v.body->Velocity().z, 2.0f, 0.01f);
}

TEST_F(WheelColliderTest, RollsToRestAndThenStaysPut) {
  Floor();
  auto v = Vehicle({0, test::kTestVehicleRideHeight, 0});
  ctx.Simulate(1);
  v.body->SetVelocity({0, 0, 3});
  for (auto* w : v.wheels) w->brakeTorque = 150;
  ctx.Simulate(6);
  EXPECT_LT(Speed(v), 0.01f);
  const Vector3 rest = v.root->Position();
  ctx.Simulate(5);
  EXPECT_LT((v.root->Position() - rest).Magnitude(), 0.001f);
  EXPECT_GT(rest.z, 1.0f);  // it did roll first
}

TEST_F(WheelColliderTest, LockedWheelsStopWithinTenPercentOfTheFrictionDistance) {
  Floor();
  auto v = Vehicle({0, test::kTestVehicleRideHeight, -900});
  ctx.Simulate(1);
  const float speed = 100 / 3.6f;
  v.body->SetVelocity({0, 0, speed});
  for (auto* w : v.wheels) w->ConfigureVehicleSubsteps(40, 100, 20);
  const float startZ = v.root->Position().z;
  v.SetBrake(20000);
  for (int i = 0; i < 1000 && v.body->Velocity().z > 0.05f; ++i) ctx.Step();
  const float mu = v.wheels[0]->forwardFriction.asymptoteValue * v.wheels[0]->forwardFriction.stiffness;
  const float expected = speed * speed / (2 * mu * 9.81f);
  EXPECT_NEAR(v.root->Position().z - startZ, expected, 0.1f * expected);
}

TEST_F(WheelColliderTest, SlipSignsFollowTheTyre) {
  Floor();
  auto v = Vehicle({0, test::kTestVehicleRideHeight, 0});
  ctx.Simulate(1);
  v.SetMotor(1500);  // spinning up: the tyre is faster than the ground
  ctx.Step(3);
  engine::WheelHit hit;
  ASSERT_TRUE(v.wheels[2]->GetGroundHit(hit));
  EXPECT_LT(hit.forwardSlip, 0);
  EXPECT_GT(v.wheels[2]->rpm(), 0);
  v.SetMotor(0);
  ctx.Simulate(2);
  v.SetBrake(20000);  // locked: the ground is faster than the tyre
  ctx.Step(3);
  ASSERT_TRUE(v.wheels[0]->GetGroundHit(hit));
  EXPECT_GT(hit.forwardSlip, 0);
  v.SetBrake(0);
  v.body->SetVelocity({3, 0, 0});  // sliding to the right
  ctx.Step();
  ASSERT_TRUE(v.wheels[0]->GetGroundHit(hit));
  EXPECT_GT(hit.sidewaysSlip, 0);
  EXPECT_NEAR(Vector3::Dot(hit.sidewaysDir, v.root->Right()), 1, 1e-3f);
}

// Coasting fast on a light brake: one sub-step and twenty give the same motion.
TEST_F(WheelColliderTest, OneAndTwentySubstepsAgreeAtSpeed) {
  auto run = [](int substeps) {
    test::SceneTestContext ctx;
    auto* floor = ctx.Create("floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 4000};
    auto v = test::CreateTestVehicle(ctx.Scene(), {0, test::kTestVehicleRideHeight, -1500});
    for (auto* w : v.wheels) w->ConfigureVehicleSubsteps(5, 20, substeps);
    ctx.Simulate(1);
    v.body->SetVelocity({0, 0, 35});
    ctx.Simulate(0.5);  // wheels spin up to the road
    v.SetBrake(300);
    ctx.Simulate(1);
    v.SetSteer(1);  // and a gentle curve
    ctx.Simulate(1);
    return std::pair{v.root->Position(), v.body->Velocity()};
  };
  const auto [p1, v1] = run(1);
  const auto [p20, v20] = run(20);
  EXPECT_NEAR(v1.Magnitude(), v20.Magnitude(), 0.02f * v20.Magnitude());
  EXPECT_LT((p1 - p20).Magnitude(), 0.02f * (p20 - Vector3{0, 0, -1500}).Magnitude());
  EXPECT_GT(v20.x, 1.0f);  // it did turn
}

TEST_F(WheelColliderTest, TheSameInputsGiveTheSameRunBitForBit) {
  auto run = [] {
    test::SceneTestContext ctx;
    auto* floor = ctx.Create("floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
    auto v = test::CreateTestVehicle(ctx.Scene(), {0, test::kTestVehicleRideHeight + 0.2f, 0});
    for (int i = 0; i < 200; ++i) {
      v.SetMotor(i < 100 ? 800.0f : 0.0f);
      v.SetSteer(i > 50 ? 15.0f : 0.0f);
      ctx.Step();
    }
    return std::pair{v.root->Position(), v.root->Rotation()};
  };
  const auto a = run();
  const auto b = run();
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_GT(a.first.z, 1.0f);
}

TEST_F(WheelColliderTest, AWheelWithoutABodyIsReported) {
  auto* o = ctx.Create("loose wheel");
  o->AddComponent<engine::WheelCollider>();
  EXPECT_TRUE(ctx.log.Contains("[loose wheel] WheelCollider needs a RigidBody on its object or above it"));
  ctx.Step();
}

}  // namespace
