// The free-roam map's motorbike, headless with real physics: ridden round a figure of eight at
// 40 km/h it leans into each bend and stays up; ridden into a wall it crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "scenario/PathDriver.h"
#include "support/EventWatcher.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "tools/CarTestBench.h"
#include "vehicles/BikeController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class FreeRoamBike : public ::testing::Test {
 protected:
  // The shipped bike with a scripted rider, put at `position` facing `heading` with its engine running.
  void SetUp() override { ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json")); }

  void Ride(const Vector3& position, float heading) {
    engine::SceneObject* o = ctx.Scene().Find("Motorbike");
    ASSERT_NE(o, nullptr);
    bike = o->GetComponent<Zavrin::BikeController>();
    ASSERT_NE(bike, nullptr);
    rider = o->AddComponent<test::ScriptedCarControl>();
    bike->SetCarControl(rider);
    ctx.Simulate(0.5);
    bike->RB()->SetPosition(position);
    bike->RB()->SetRotation(Quaternion::AngleAxis(heading, Vector3::Up()));
    bike->StartEngine();
    ctx.Simulate(1);
    ASSERT_TRUE(bike->EngineIsOn());
    ASSERT_FALSE(bike->InCrash());
  }

  test::ShippedContent shipped;
  test::SceneTestContext& ctx = shipped.ctx;

  Zavrin::BikeController* bike = nullptr;
  test::ScriptedCarControl* rider = nullptr;
};

TEST_F(FreeRoamBike, RoundAFigureOfEightAt40ItLeansIntoEachBendAndStaysUp) {
  // Two 20 m circles touching at the crossing, west of the middle; in from the west, right-hand
  // circle first, then the left-hand one.
  const Vector3 crossing{-80, 0, 80};
  Ride(crossing + Vector3{-40, 0.1f, 0}, 90);
  test::PathDriver driver(*bike, *rider);
  driver.speed = 40 / 3.6f;
  driver.lookahead = 7;
  test::AddStraight(driver.path, crossing + Vector3{-40, 0, 0}, crossing);
  const size_t rightStart = driver.path.size();
  test::AddArc(driver.path, crossing + Vector3{0, 0, -20}, 20, 90, -360);
  const size_t leftStart = driver.path.size();
  test::AddArc(driver.path, crossing + Vector3{0, 0, 20}, 20, -90, 360);
  const size_t leftEnd = driver.path.size();
  test::AddStraight(driver.path, crossing, crossing + Vector3{15, 0, 0});

  double rightLean = 0, leftLean = 0, rightSpeed = 0, leftSpeed = 0;
  int rightSteps = 0, leftSteps = 0;
  float lowestUp = 1;
  for (int step = 0; step < 3000 && !driver.Done(); ++step) {
    driver.Drive();
    ctx.Step();
    ASSERT_FALSE(bike->InCrash()) << "crashed after " << step << " steps";
    lowestUp = std::min(lowestUp, bike->Owner().Up().y);
    // Well into each circle: past its first quarter and before its last.
    const size_t at = driver.reached;
    const size_t quarterRight = (leftStart - rightStart) / 4, quarterLeft = (leftEnd - leftStart) / 4;
    if (at > rightStart + quarterRight && at < leftStart - quarterRight) {
      rightLean += bike->Lean();
      rightSpeed += bike->CurrentSpeed();
      ++rightSteps;
    } else if (at > leftStart + quarterLeft && at < leftEnd - quarterLeft) {
      leftLean += bike->Lean();
      leftSpeed += bike->CurrentSpeed();
      ++leftSteps;
    }
  }
  ASSERT_TRUE(driver.Done()) << "did not get round";
  ASSERT_GT(rightSteps, 50);
  ASSERT_GT(leftSteps, 50);
  rightLean /= rightSteps;
  leftLean /= leftSteps;
  RecordProperty("right_lean_degrees", static_cast<int>(rightLean));
  RecordProperty("left_lean_degrees", static_cast<int>(leftLean));
  EXPECT_NEAR(rightSpeed / rightSteps * 3.6, 40, 4);
  EXPECT_NEAR(leftSpeed / leftSteps * 3.6, 40, 4);
  // Leaning into the bend, to the right (negative) on the right-hand circle and left on the other,
  // about as far as balances a rider at that speed and radius: atan(v^2 / (g r)).
  const double v = 0.5 * (rightSpeed / rightSteps + leftSpeed / leftSteps);
  const double balanced = std::atan(v * v / (9.81 * 20)) * 180 / 3.14159265;
  RecordProperty("balanced_lean_degrees", static_cast<int>(balanced));
  EXPECT_NEAR(rightLean, -balanced, 8);
  EXPECT_NEAR(leftLean, balanced, 8);
  EXPECT_GT(lowestUp, 0.5f) << "fell over";
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(FreeRoamBike, RiddenIntoAWallItCrashes) {
  // Towards the north face of the second ramp's top block, a concrete wall 3 m high, from 40 m away.
  const engine::SceneObject* block = ctx.Scene().Find("Ramp 2 Top");
  ASSERT_NE(block, nullptr);
  const Vector3 face = block->Position() + Vector3{0, 0, 3};
  Ride({face.x, 0.1f, face.z + 40}, 180);
  test::EventWatcher<> crashes(bike->OnCrashAction);
  rider->acceleration = 1;
  float impactSpeed = 0;
  for (int step = 0; step < 1000 && !bike->InCrash(); ++step) {
    impactSpeed = bike->CurrentSpeed();
    ctx.Step();
  }
  ASSERT_TRUE(bike->InCrash()) << "rode on";
  RecordProperty("impact_kmh", static_cast<int>(impactSpeed * 3.6f));
  EXPECT_GT(impactSpeed * 3.6f, 40);
  EXPECT_LT(bike->Owner().Position().z, face.z + 3) << "crashed short of the wall";
  EXPECT_EQ(crashes.Count(), 1u);
  // By the jolt itself, not by bouncing back off the wall afterwards.
  EXPECT_GT(bike->PrevVelocity.z, -bike->Bike.MaxReverseSpeedForCrash);
  EXPECT_TRUE(bike->BlockControl());
  ctx.Simulate(2);  // whatever follows, it crashed once
  EXPECT_EQ(crashes.Count(), 1u);
}

// Full brake from 100 km/h on the bench ground, with the rider sitting normally and leaning forwards
// over the bars: it stops upright, without pitching over or crashing.
TEST(MotorbikeBrakes, FromOneHundredItStopsUprightWhereverTheRiderSits) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  for (const float pitch : {0.0f, 1.0f}) {
    SCOPED_TRACE(pitch);
    Zavrin::TemplateCarCourse course(std::string(ZAVRIN_SOURCE_DIR) + "/assets",
                                     "templates/bikes/Motorbike.json");
    engine::Runtime runtime;
    auto* bike = dynamic_cast<Zavrin::BikeController*>(course.Build(runtime));
    ASSERT_NE(bike, nullptr);
    auto* rider = bike->Owner().AddComponent<test::ScriptedCarControl>();
    bike->SetCarControl(rider);
    const auto step = [&runtime] { runtime.Frame(engine::Time::FixedDeltaTime()); };
    for (int i = 0; i < 25; ++i) step();
    bike->StartEngine();
    rider->acceleration = 1;
    for (int i = 0; i < 2000 && bike->CurrentSpeed() < 100 / 3.6f; ++i) step();
    ASSERT_GE(bike->CurrentSpeed(), 100 / 3.6f);
    const Vector3 from = bike->Owner().Position();
    rider->acceleration = 0;
    rider->brakeReverse = 1;
    rider->pitch = pitch;
    float lowestUp = 1, lowestNose = 0;
    int steps = 0;
    for (; steps < 1000 && bike->CurrentSpeed() > 0.5f && bike->CurrentGear() >= 0; ++steps) {
      step();
      ASSERT_FALSE(bike->InCrash()) << "crashed after " << steps << " steps of braking";
      lowestUp = std::min(lowestUp, bike->Owner().Up().y);
      lowestNose = std::min(lowestNose, bike->Owner().Forward().y);
    }
    const float distance = Vector3::Distance(bike->Owner().Position(), from);
    RecordProperty(pitch > 0 ? "leaning_forward_braking_m" : "braking_m", static_cast<int>(distance));
    EXPECT_LT(bike->CurrentSpeed(), 1.5f) << "stopped (the gearbox takes reverse just before)";
    EXPECT_LT(distance, 90) << "metres to a stop";
    EXPECT_GT(lowestUp, 0.95f) << "stays upright";
    // Sitting it only dips on its fork; leaning forwards it stoppies, held short of tipping over.
    const float deepest = pitch > 0 ? bike->Bike.StoppieMaxPitch + 4 : 5.7f;
    EXPECT_GT(lowestNose, -std::sin(deepest * 3.14159265f / 180)) << "does not pitch over the front wheel";
  }
}

// Leaning forwards under full brake from 70 km/h the front brake lifts the rear: a stoppie, held
// short of tipping over. Letting the brake go, or leaning back, brings the rear down again and the
// bike rides on upright.
TEST(MotorbikeBrakes, LeaningForwardFromSeventyItStoppiesAndComesBackDown) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  struct Recovery {
    const char* what;
    float brake, pitch;
  };
  for (const Recovery r : {Recovery{"brake let go", 0, 1}, Recovery{"leaning back", 1, -1}}) {
    SCOPED_TRACE(r.what);
    Zavrin::TemplateCarCourse course(std::string(ZAVRIN_SOURCE_DIR) + "/assets",
                                     "templates/bikes/Motorbike.json");
    engine::Runtime runtime;
    auto* bike = dynamic_cast<Zavrin::BikeController*>(course.Build(runtime));
    ASSERT_NE(bike, nullptr);
    auto* rider = bike->Owner().AddComponent<test::ScriptedCarControl>();
    bike->SetCarControl(rider);
    const auto step = [&runtime] { runtime.Frame(engine::Time::FixedDeltaTime()); };
    for (int i = 0; i < 25; ++i) step();
    const float restHeight = bike->RearWheel()->Owner().Position().y;
    bike->StartEngine();
    rider->acceleration = 1;
    for (int i = 0; i < 2000 && bike->CurrentSpeed() < 70 / 3.6f; ++i) step();
    ASSERT_GE(bike->CurrentSpeed(), 70 / 3.6f);
    rider->acceleration = 0;
    rider->brakeReverse = 1;
    rider->pitch = 1;
    // Into the stoppie: a second of full brake with the weight over the bars.
    float lift = 0, deepest = 0, lowestUp = 1;
    int airborne = 0;
    for (int i = 0; i < 50; ++i) {
      step();
      ASSERT_FALSE(bike->InCrash()) << "crashed after " << i << " steps of braking";
      lift = std::max(lift, bike->RearWheel()->Owner().Position().y - restHeight);
      deepest = std::max(deepest, bike->NosePitch());
      lowestUp = std::min(lowestUp, bike->Owner().Up().y);
      if (!bike->RearWheel()->IsGrounded() && bike->FrontWheel()->IsGrounded()) ++airborne;
    }
    RecordProperty("rear_lift_cm", static_cast<int>(lift * 100));
    RecordProperty("nose_down_degrees", static_cast<int>(deepest));
    EXPECT_GT(lift, 0.1f) << "the rear wheel lifts";
    EXPECT_GT(airborne, 10) << "on the front wheel alone for a while";
    EXPECT_GT(deepest, 4.0f);
    EXPECT_LT(deepest, bike->Bike.StoppieMaxPitch + 4) << "held, not tipping over";
    ASSERT_GT(bike->CurrentSpeed(), 1.0f) << "still rolling when the rider lets it down";
    rider->brakeReverse = r.brake;
    rider->pitch = r.pitch;
    for (int i = 0; i < 100; ++i) {
      step();
      ASSERT_FALSE(bike->InCrash()) << "crashed " << i << " steps after letting it down";
      deepest = std::max(deepest, bike->NosePitch());
      lowestUp = std::min(lowestUp, bike->Owner().Up().y);
    }
    EXPECT_LT(deepest, bike->Bike.StoppieMaxPitch + 4) << "held, not tipping over";
    EXPECT_TRUE(bike->RearWheel()->IsGrounded()) << "the rear is down again";
    EXPECT_NEAR(bike->NosePitch(), 0, 2);
    EXPECT_NEAR(bike->RearWheel()->Owner().Position().y, restHeight, 0.05f);
    EXPECT_GT(lowestUp, 0.95f) << "stays upright";
    EXPECT_NEAR(bike->Owner().Forward().x, 0, 0.05f) << "still heading down the straight";
    EXPECT_GT(bike->Owner().InverseTransformDirection(bike->RB()->Velocity()).z, 1.0f) << "riding on";
  }
}

// The bike on the car test bench like the cars: it sprints and stops as a sports bike should,
// upright through every run.
TEST(MotorbikeBench, FiguresOfASportsBikeAndNoRunCutShort) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  Zavrin::TemplateCarCourse course(std::string(ZAVRIN_SOURCE_DIR) + "/assets",
                                   "templates/bikes/Motorbike.json");
  Zavrin::CarTestBench bench(course);
  Zavrin::CarBenchFigures f;
  ASSERT_TRUE(bench.Run(f));
  EXPECT_GT(f.zeroTo100, 4.0f);
  EXPECT_LT(f.zeroTo100, 7.0f);
  EXPECT_GT(f.topSpeedKmh, 200.0f);
  EXPECT_LT(f.topSpeedKmh, 260.0f);
  EXPECT_LT(f.brakingDistance, 100.0f);  // NaN, a run that tipped over, fails too
  EXPECT_EQ(f.shifts.size(), 6u);
  for (const std::string& note : f.notes) ADD_FAILURE() << note;
}

}  // namespace
