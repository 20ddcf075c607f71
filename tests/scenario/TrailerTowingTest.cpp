// The free-roam map's parked trailer, headless with real physics, as a player would use it: the
// player's pickup backs up to it, couples it, tows it round a 35 m circle at 50 km/h and back onto the
// straight, brakes with it, uncouples and drives away, leaving it standing on its leg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "scenario/PathDriver.h"
#include "support/EventWatcher.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace {

using engine::Vector3;

float Heading(const engine::SceneObject& o) {
  const Vector3 f = o.Forward();
  return std::atan2(f.x, f.z) * 180 / 3.14159265f;
}

float HeadingDifference(const engine::SceneObject& a, const engine::SceneObject& b) {
  float d = Heading(a) - Heading(b);
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

int GroundedWheels(const Zavrin::VehicleController& v) {
  int n = 0;
  for (const auto& w : v.Wheels) n += w->IsGrounded() ? 1 : 0;
  return n;
}

TEST(FreeRoamTrailer, BackedUpCoupledTowedRoundACircleBrakedUncoupledAndLeftOnItsLeg) {
  test::ShippedContent shipped;
  ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
  test::SceneTestContext& ctx = shipped.ctx;
  engine::SceneObject* spot = ctx.Scene().Find("TrailerSpot/Parked Trailer");
  ASSERT_NE(spot, nullptr);
  auto* trailer = spot->GetComponent<Zavrin::TrailerController>();
  ASSERT_NE(trailer, nullptr);
  ctx.Simulate(1);  // the trailer settles on its wheels and leg
  engine::SceneObject& leg = *trailer->TrailerSupportObject.Get();
  EXPECT_EQ(leg.LocalPosition(), trailer->DisconnectedSupportPosition);
  for (const auto& w : trailer->Wheels) EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, w->MaxBrakeTorque);

  // The player's pickup parked facing away from the trailer, its tow ball 1.3 m from the coupling
  // head; a script drives it instead of the player.
  const Vector3 head = trailer->TrailerConnectorPosition->Position();
  const Vector3 ahead = spot->Forward();
  engine::SceneObject* o = ctx.Scene().Find("Pickup");
  ASSERT_NE(o, nullptr);
  auto* car = o->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  auto* control = o->AddComponent<test::ScriptedCarControl>();
  car->SetCarControl(control);
  ASSERT_NE(car->TrailerConnectorPosition.Get(), nullptr);
  test::EventWatcher<> coupling(car->OnConnectTrailer);
  ASSERT_TRUE(car->EngineIsOn());
  ASSERT_FALSE(car->CanConnectTrailer());

  // Back up slowly until the coupling is within reach, then stop.
  for (int i = 0; i < 1000 && !car->CanConnectTrailer(); ++i) {
    control->brakeReverse = car->CurrentSpeed() < 1 ? 0.4f : 0.0f;
    ctx.Step();
  }
  ASSERT_TRUE(car->CanConnectTrailer()) << "never came within reach";
  ASSERT_EQ(car->NearestTrailer().Get(), trailer);
  control->brakeReverse = 0;
  control->acceleration = 1;  // in reverse the accelerator brakes
  for (int i = 0; i < 200 && car->CurrentSpeed() > 0.05f; ++i) ctx.Step();
  control->acceleration = 0;
  ctx.Simulate(0.5);
  EXPECT_LT(Vector3::Distance(car->TrailerConnectorPosition->Position(), head), 1.0f);

  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(coupling.Count(), 1u);
  ASSERT_EQ(car->ConnectedTrailer().Get(), trailer);
  ctx.Simulate(2);
  EXPECT_FALSE(trailer->AfterJointCreate);
  EXPECT_LT(Vector3::Distance(car->TrailerConnectorPosition->Position(),
                              trailer->TrailerConnectorPosition->Position()),
            0.05f);
  EXPECT_NEAR(Vector3::Distance(leg.LocalPosition(), trailer->ConnectedSupportPosition), 0, 1e-5f)
      << "leg still down";

  // Out along the straight, once round the circle to the north and back onto the straight.
  test::PathDriver driver(*car, *control);
  const Vector3 start = Vector3{o->Position().x, 0, o->Position().z};
  const Vector3 circleFoot = start + ahead * 30;
  const Vector3 left = -o->Right();
  test::AddStraight(driver.path, start, circleFoot);
  const float a = std::atan2(-left.z, -left.x);
  // Round the way that carries on along the straight: to the left.
  const float sweep = -std::sin(a) * ahead.x + std::cos(a) * ahead.z > 0 ? 360.0f : -360.0f;
  test::AddArc(driver.path, circleFoot + left * 35, 35, a * 180 / 3.14159265f, sweep);
  test::AddStraight(driver.path, circleFoot, circleFoot + ahead * 25);
  float topSpeed = 0, worstAngle = 0;
  int fewestGrounded = 4;
  int steps = 0;
  for (; steps < 3000 && !driver.Done(); ++steps) {
    driver.Drive();
    ctx.Step();
    ASSERT_EQ(car->ConnectedTrailer().Get(), trailer) << "lost the trailer after " << steps << " steps";
    topSpeed = std::max(topSpeed, car->CurrentSpeed());
    worstAngle = std::max(worstAngle, std::fabs(HeadingDifference(*o, *spot)));
    fewestGrounded = std::min(fewestGrounded, GroundedWheels(*trailer));
  }
  EXPECT_TRUE(driver.Done()) << "did not get round";
  RecordProperty("lap_steps", steps);
  RecordProperty("top_speed_kmh", static_cast<int>(topSpeed * 3.6f));
  RecordProperty("worst_angle_degrees", static_cast<int>(worstAngle));
  RecordProperty("fewest_grounded_wheels", fewestGrounded);
  EXPECT_GT(topSpeed * 3.6f, 47.0f);
  EXPECT_LT(topSpeed * 3.6f, 56.0f);
  EXPECT_LT(worstAngle, 40.0f) << "jack-knifed";
  EXPECT_GE(fewestGrounded, 2) << "the trailer left the ground";
  EXPECT_GT(spot->Up().y, 0.97f);

  // Stop: the trailer brakes with the car.
  control->acceleration = 0;
  control->horizontal = 0;
  control->brakeReverse = 1;
  float trailerBrake = 0;
  for (int i = 0; i < 500 && car->CurrentSpeed() > 0.3f; ++i) {
    ctx.Step();
    trailerBrake = std::max(trailerBrake, trailer->Wheels[0]->CurrentBrakeTorque);
  }
  EXPECT_LT(car->CurrentSpeed(), 0.3f);
  EXPECT_GT(trailerBrake, 0.9f * trailer->Wheels[0]->MaxBrakeTorque);
  control->brakeReverse = 0;
  ctx.Simulate(0.5);

  // Uncouple and drive away: the trailer stays, on its leg and brakes.
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(coupling.Count(), 2u);
  EXPECT_EQ(car->ConnectedTrailer().Get(), nullptr);
  for (int i = 0; i < 150; ++i) {
    control->acceleration = car->CurrentSpeed() < 5 ? 0.5f : 0.0f;
    ctx.Step();
  }
  const Vector3 left_at = spot->Position();
  ctx.Simulate(2);
  EXPECT_EQ(trailer->Owner().GetComponent<engine::ConfigurableJoint>(), nullptr);
  EXPECT_GT(Vector3::Distance(o->Position(), spot->Position()), 12.0f) << "the car did not get away";
  EXPECT_LT(Vector3::Distance(spot->Position(), left_at), 0.1f) << "the trailer rolled";
  EXPECT_EQ(leg.LocalPosition(), trailer->DisconnectedSupportPosition);
  EXPECT_GT(spot->Up().y, 0.99f);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
