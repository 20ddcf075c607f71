// The test car driven on the car test ground with real physics: the automatic gearbox through all
// gears, braking to rest and reversing, grip on asphalt against sand, a hand-brake drift caught by
// the drift help and shaped by the yaw assists, and the same script giving the same trajectory twice.
//
// Hand figures for the test car (templates/TestCar.json): 1,250 kg, g 9.81 -> weight 12,262 N. The
// centre of mass is 0.15 m ahead of the middle of the 2.6 m wheelbase and 0.5 m above the ground, so
// the rear (driven) axle carries 1.15 / 2.6 = 44.2 % at rest: 5,424 N. Tyres: friction = curve x
// surface stiffness x load, forward peak 1.0 at slip 0.4, 0.5 from slip 0.8; radius 0.32 m, so a
// wheel at n RPM rolls n x 2 pi / 60 x 0.32 = 0.03351 n m/s. Gears 3.45 2.05 1.42 1.08 0.86 times
// the final drive 3.9: 13.455 7.995 5.538 4.212 3.354, reverse -12.87.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/physics/RigidBody.h"
#include "ground/GroundDetection.h"
#include "scenario/CarTestGround.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using test::DriveWheels;
using test::MaxDriveSlip;
using test::TestGround;
using Zavrin::CarController;

constexpr float kDt = 0.02f;  // the game's fixed step
constexpr float kG = 9.81f;
constexpr float kMetresPerWheelRpm = 2 * 3.14159265f / 60 * 0.32f;
constexpr float kUpshiftRpm = 6300;  // RPMToNextGear of the test car
const float kRatios[5] = {13.455f, 7.995f, 5.538f, 4.212f, 3.354f};

class CarDriving : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ground.loaded); }
  CarController* AddCar(const Vector3& position, test::ScriptedCarControl** driver) {
    return ground.AddCar(position, driver);
  }
  // Runs until `done` says so or `seconds` pass; the simulated time taken.
  float RunUntil(float seconds, const std::function<bool()>& done) {
    const int steps = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < steps; ++i) {
      ctx.Step();
      if (done()) return static_cast<float>(i + 1) * kDt;
    }
    return seconds;
  }

  TestGround ground;
  test::SceneTestContext& ctx = ground.ctx;
};

// Full throttle from a standstill at the far end of the asphalt lane (then onto the grass beyond it).
TEST_F(CarDriving, AutomaticBoxShiftsUpThroughEveryGearAndNeverWhileTheDriveWheelsSlip) {
  test::ScriptedCarControl* driver = nullptr;
  CarController* car = AddCar({10, 0, -196}, &driver);
  ASSERT_NE(car, nullptr);
  ctx.Simulate(1.0);  // settle

  struct Shift {
    int from, to;
    float speed, rpm, maxSlip;
  };
  std::vector<Shift> shifts;
  int gear = car->CurrentGear();
  // Raised inside the car's step: the slip seen here is what the shift decision read.
  car->OnChangeGearAction.Add([&](int to) {
    shifts.push_back({gear, to, car->CurrentSpeed(), car->EngineRPM(), MaxDriveSlip(*car)});
    gear = to;
  });
  float maxLaunchSlip = 0;
  driver->acceleration = 1;
  RunUntil(24, [&] {
    for (Zavrin::Wheel* w : DriveWheels(*car))
      maxLaunchSlip = std::max(maxLaunchSlip, w->ForwardSlipNormalized);
    return car->CurrentGear() == 5 && car->ChangeGearTimer <= 0;
  });
  EXPECT_EQ(ctx.log.ErrorCount(), 0);

  // Neutral -> 1st at once (no shift time), then 1 -> 2 -> 3 -> 4 -> 5 with no downshift between.
  ASSERT_EQ(shifts.size(), 5u);
  EXPECT_EQ(shifts[0].from, 0);
  EXPECT_EQ(shifts[0].to, 1);
  for (size_t k = 1; k < shifts.size(); ++k) {
    SCOPED_TRACE("upshift into " + std::to_string(shifts[k].to));
    EXPECT_EQ(shifts[k].from, static_cast<int>(k));
    EXPECT_EQ(shifts[k].to, static_cast<int>(k) + 1);
    // Only above the shift point, and never past the limiter (6,800).
    EXPECT_GT(shifts[k].rpm, kUpshiftRpm);
    EXPECT_LT(shifts[k].rpm, 6800);
    // No drive wheel above 0.9 of its peak slip when the box went up.
    EXPECT_LE(shifts[k].maxSlip, 0.9f);
    // The engine is tied to the wheels and the tyres slip under drive: the car rolls at
    // RPM / ratio x 0.03351 m/s less the slip (normalised slip x 0.4). With the wrong ratio, a
    // shift point in the wrong gear or a loose engine this is off by tens of percent.
    const float rolling =
        shifts[k].rpm / kRatios[k - 1] * kMetresPerWheelRpm * (1 - 0.4f * shifts[k].maxSlip);
    EXPECT_NEAR(shifts[k].speed, rolling, 0.06f * rolling);
  }
  EXPECT_EQ(car->CurrentGear(), 5);
  // The launch did spin the drive wheels past the block: the 0.9 above was a real gate.
  EXPECT_GT(maxLaunchSlip, 0.9f);
}

// On sand (grip 0.45) first gear spins the drive wheels while the engine runs past the shift point:
// the box must hold first gear for as long as any drive wheel slips more than 0.9 of its peak. The
// sand's rolling resistance is taken away: it keeps the spinning car below the shift point, and the
// box is what this looks at.
TEST_F(CarDriving, SpinningDriveWheelsOnSandHoldFirstGearAboveTheShiftPoint) {
  test::ScriptedCarControl* driver = nullptr;
  CarController* car = AddCar({40, 0, -196}, &driver);
  ASSERT_NE(car, nullptr);
  for (Zavrin::GroundConfig& config : Zavrin::GroundDetection::Instance()->Configs)
    if (config.GroundType == Zavrin::GroundType::Sand) config.RollingResistance = 0;
  ctx.Simulate(1.0);
  driver->acceleration = 1;
  int blockedSteps = 0;
  for (int i = 0; i < 400 && car->CurrentGear() <= 1; ++i) {
    // The box reads the drive wheels' slip of this step or of the one before (the order of the
    // car's and the wheels' steps is not fixed); the engine RPM it reads is the one after the step.
    const float slipBefore = MaxDriveSlip(*car);
    const bool canShift = car->CurrentGear() == 1 && car->ChangeGearTimer <= 0;
    ctx.Step();
    const float slipAfter = MaxDriveSlip(*car);
    if (!canShift || car->EngineRPM() <= kUpshiftRpm) continue;
    if (slipBefore > 0.9f && slipAfter > 0.9f) {
      ++blockedSteps;
      EXPECT_EQ(car->CurrentGear(), 1) << "upshift at step " << i << " with slip " << slipAfter;
    } else if (slipBefore <= 0.9f && slipAfter <= 0.9f) {
      EXPECT_EQ(car->CurrentGear(), 2) << "no upshift at step " << i << " without slip";
    }
  }
  // Seconds of spinning above the shift point, not a lucky step or two.
  EXPECT_GT(blockedSteps, 50);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(CarDriving, BrakesToRestThenReversesWithTheBrakePedalAndDrivesOffForwardsAgain) {
  test::ScriptedCarControl* driver = nullptr;
  CarController* car = AddCar({10, 0, -196}, &driver);
  ASSERT_NE(car, nullptr);
  ctx.Simulate(1.0);
  struct Change {
    int gear;
    float speed;
  };
  std::vector<Change> gears;
  car->OnChangeGearAction.Add([&](int to) { gears.push_back({to, car->CurrentSpeed()}); });

  driver->acceleration = 1;
  ctx.Simulate(3.0);
  const float v0 = car->CurrentSpeed();
  ASSERT_GT(v0, 8);
  const float z0 = car->Owner().Position().z;
  driver->acceleration = 0;
  driver->brakeReverse = 1;
  float furthest = z0;
  RunUntil(6, [&] {
    furthest = std::max(furthest, car->Owner().Position().z);
    return car->CurrentGear() < 0;
  });
  ASSERT_EQ(car->CurrentGear(), -1);
  // Reverse comes only at a standstill: under the 1 m/s that counts as moving.
  EXPECT_LT(car->CurrentSpeed(), 1);
  EXPECT_EQ(gears.back().gear, -1);
  ASSERT_GE(gears.size(), 2u);
  EXPECT_EQ(gears[gears.size() - 2].gear, 0) << "into reverse through neutral";
  // Braking distance: no shorter than with the tyres' peak grip 1.0 on all four wheels from the
  // first step, v0^2 / (2 g); no longer than sliding at the 0.5 asymptote once the ramping brake
  // (5,000 N m on 0.32 m tyres = 15,625 N at full, 4 % of the gap closed per step) passes 0.5 g
  // after 0.25 s: v0 x 0.25 + v0^2 / (2 x 0.5 g).
  const float distance = furthest - z0;
  EXPECT_GT(distance, v0 * v0 / (2 * kG));
  EXPECT_LT(distance, v0 * 0.25f + v0 * v0 / (2 * 0.5f * kG));

  // Still holding the brake/reverse pedal: in reverse it drives, backwards.
  const float zRest = car->Owner().Position().z;
  bool stayedInReverse = true;
  RunUntil(2, [&] {
    stayedInReverse = stayedInReverse && car->CurrentGear() == -1;
    return false;
  });
  EXPECT_TRUE(stayedInReverse);
  EXPECT_EQ(car->VehicleDirection(), -1);
  EXPECT_NEAR(std::fabs(car->VelocityAngle()), 180, 2);
  // Reverse (12.87) pulls like first gear; the rear tyres can give at most their peak 1.0 times the
  // rear load, which backing up lightens: a <= (5,424 - 240 a) / 1,250 -> 3.64 m/s^2. So at most
  // 7.3 m/s and 7.3 m in 2 s. Traction control may take the torque away while the tyres spin, so
  // the floor is loose: at least a metre.
  const float back = zRest - car->Owner().Position().z;
  EXPECT_GT(back, 1);
  EXPECT_LT(back, 0.5f * 3.64f * 4);
  EXPECT_LT(car->CurrentSpeed(), 3.64f * 2);

  // In reverse the accelerator brakes; stopped, the box goes to neutral and then into first.
  driver->brakeReverse = 0;
  driver->acceleration = 1;
  RunUntil(4, [&] { return car->CurrentGear() == 1; });
  ASSERT_EQ(car->CurrentGear(), 1);
  EXPECT_EQ(gears[gears.size() - 2].gear, 0);
  EXPECT_LT(gears[gears.size() - 2].speed, 1);
  ctx.Simulate(1.0);
  EXPECT_EQ(car->VehicleDirection(), 1);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

// The same full-throttle launch side by side on asphalt (grip 1.0) and sand (0.45).
TEST_F(CarDriving, SandGivesLessThanHalfTheLaunchOfAsphalt) {
  test::ScriptedCarControl* onAsphalt = nullptr;
  test::ScriptedCarControl* onSand = nullptr;
  CarController* asphalt = AddCar({10, 0, -196}, &onAsphalt);
  CarController* sand = AddCar({40, 0, -196}, &onSand);
  ASSERT_NE(asphalt, nullptr);
  ASSERT_NE(sand, nullptr);
  ctx.Simulate(1.0);
  const float za = asphalt->Owner().Position().z, zs = sand->Owner().Position().z;
  onAsphalt->acceleration = onSand->acceleration = 1;
  ctx.Simulate(2.0);
  for (CarController* car : {asphalt, sand}) {
    for (const auto& w : car->Wheels) ASSERT_TRUE(w->IsGrounded());
  }
  ASSERT_EQ(sand->Wheels[2]->CurrentGroundConfig()->GroundType, Zavrin::GroundType::Sand);
  // Rear drive: the rear load 5,424 N grows by m a x 0.5 / 2.6 = 240 a. On sand the pull is at most
  // 0.45 x that: a <= 0.45 (5,424 + 240 a) / 1,250 -> 2.14 m/s^2, so 4.27 m/s and 4.27 m in 2 s.
  // On asphalt the same sum with 1.0 gives 5.37 m/s^2: at most 10.7 m/s.
  const float sandSpeed = sand->CurrentSpeed(), asphaltSpeed = asphalt->CurrentSpeed();
  EXPECT_LT(sandSpeed, 2.14f * 2);
  EXPECT_LT(sand->Owner().Position().z - zs, 0.5f * 2.14f * 4);
  EXPECT_GT(sandSpeed, 0.5f) << "the sand car still gets going";
  EXPECT_LT(asphaltSpeed, 5.37f * 2);
  // Asphalt beats anything sand allows, and covers more than twice the distance (grip ratio 2.2).
  EXPECT_GT(asphaltSpeed, 2.14f * 2);
  EXPECT_GT(asphalt->Owner().Position().z - za, 2 * (sand->Owner().Position().z - zs));
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

// A hand-brake flick at 18 m/s on the asphalt lane: 0.6 s of full lock right on the hand brake, then
// 0.6 s of the given counter-steer (0: hands off), then hands off: the figures of the slide.
struct Drift {
  float peak = 0;         // largest |velocity angle|, degrees
  float recovered = -1;   // seconds after the release until |angle| < 5 for good; -1: never
  float releaseYaw = 0;   // rad/s, when the hand brake is let go
  float catchingYaw = 0;  // rad/s, 0.2 s later
};

Drift HandBrakeFlick(const std::function<void(CarController&)>& tune, float counterSteer = 0) {
  TestGround ground;
  EXPECT_TRUE(ground.loaded);
  ground.RemoveStartCar();  // it stands in the lane the slide crosses
  test::ScriptedCarControl* driver = nullptr;
  CarController* car = ground.AddCar({-2, 0, -196}, &driver);
  if (!car) {
    ADD_FAILURE() << "no car";
    return {};
  }
  if (tune) tune(*car);
  ground.ctx.Simulate(1.0);
  driver->acceleration = 1;
  for (int i = 0; i < 500 && car->CurrentSpeed() < 18; ++i) ground.ctx.Step();
  EXPECT_GE(car->CurrentSpeed(), 18);
  driver->acceleration = 0;
  driver->horizontal = 1;
  driver->handBrake = true;
  Drift d;
  for (int i = 0; i < 30; ++i) {
    ground.ctx.Step();
    d.peak = std::max(d.peak, std::fabs(car->VelocityAngle()));
  }
  d.releaseYaw = car->RB()->AngularVelocity().y;
  driver->horizontal = counterSteer;
  driver->handBrake = false;
  for (int i = 0; i < 200; ++i) {  // 4 s
    if (i == 30) driver->horizontal = 0;
    ground.ctx.Step();
    if (i == 9) d.catchingYaw = car->RB()->AngularVelocity().y;
    const float angle = std::fabs(car->VelocityAngle());
    d.peak = std::max(d.peak, angle);
    if (angle >= 5) {
      d.recovered = -1;
    } else if (d.recovered < 0) {
      d.recovered = static_cast<float>(i + 1) * kDt;
    }
  }
  EXPECT_EQ(ground.ctx.log.ErrorCount(), 0);
  return d;
}

TEST(CarDrift, TheDriftHelpCatchesAHandBrakeSlideThatSpinsTheCarWithoutIt) {
  const Drift helped = HandBrakeFlick({});
  // Drift help acts only below MaxVelocityAngleForHelp; at 0 it never does.
  const Drift alone = HandBrakeFlick([](CarController& c) { c.Steer.MaxVelocityAngleForHelp = 0; });
  // The flick is a real slide both times: well past the tyres' peak side slip of 0.2 rad (11.5
  // degrees).
  EXPECT_GT(helped.peak, 15);
  EXPECT_GT(alone.peak, 15);
  // With the help the counter-steer (0.8 per degree) and the 45 degree limiter keep the slide under
  // the limit, and the car runs straight again (under 5 degrees for good) within 2 s.
  EXPECT_LT(helped.peak, 45);
  EXPECT_GE(helped.recovered, 0);
  EXPECT_LT(helped.recovered, 2);
  // Without it the yaw the flick started turns the car round: past 90 degrees, never straight again.
  EXPECT_GT(alone.peak, 90);
  EXPECT_LT(alone.recovered, 0);
}

// The same flick with one assist's curve flattened to 0; everything else, and so every step up to
// the assist's first push, is the same.
TEST(CarDrift, HandBrakeRotationSwingsTheTailAndDriftResistanceSlowsItWhileCounterSteering) {
  const auto flat = engine::AnimationCurve::Constant(-10, 10, 0);
  // The hand brake's own yaw help (0.5 x input x speed share at 0 yaw) adds about a tenth to the
  // yaw of the flick, and the slide goes some 5 degrees further.
  const Drift rotated = HandBrakeFlick({});
  const Drift plain = HandBrakeFlick([&](CarController& c) { c.Steer.HandBrakeAngularHelpCurve = flat; });
  EXPECT_GT(rotated.releaseYaw, 1.05f * plain.releaseYaw);
  EXPECT_GT(rotated.peak, plain.peak + 3);
  // Counter-steering at full lock while the nose still swings into the slide: the resistance takes
  // some of that yaw away each step (about 0.002 rad/s a step for this car), so 0.2 s later the nose
  // turns measurably slower than without it.
  const Drift resisted = HandBrakeFlick({}, -1);
  const Drift free = HandBrakeFlick([&](CarController& c) { c.Steer.DriftResistanceCurve = flat; }, -1);
  EXPECT_EQ(resisted.releaseYaw, free.releaseYaw);  // nothing to resist before the counter-steer
  ASSERT_GT(free.catchingYaw, 0.5f);                // still swinging into the slide
  EXPECT_LT(resisted.catchingYaw, free.catchingYaw - 0.01f);
  EXPECT_GE(resisted.recovered, 0);
}

// Positions of every step of a scripted drive (launch, steer, brake, hand brake) on a fresh ground.
std::vector<Vector3> ScriptedTrajectory() {
  TestGround ground;
  EXPECT_TRUE(ground.loaded);
  test::ScriptedCarControl* driver = nullptr;
  CarController* car = ground.AddCar({10, 0, -196}, &driver);
  std::vector<Vector3> out;
  if (!car) return out;
  for (int i = 0; i < 300; ++i) {
    driver->acceleration = i < 150 ? 1.0f : 0.0f;
    driver->horizontal = i >= 100 && i < 200 ? 0.6f : (i >= 200 ? -0.4f : 0.0f);
    driver->brakeReverse = i >= 200 && i < 240 ? 0.7f : 0.0f;
    driver->handBrake = i >= 160 && i < 175;
    ground.ctx.Step();
    out.push_back(car->Owner().Position());
  }
  return out;
}

TEST(CarDeterminism, TheSameScriptTwiceGivesBitIdenticalPositions) {
  const std::vector<Vector3> first = ScriptedTrajectory();
  const std::vector<Vector3> second = ScriptedTrajectory();
  ASSERT_EQ(first.size(), 300u);
  ASSERT_EQ(second.size(), first.size());
  // It did go somewhere: 3 s of full throttle covers well over 10 m.
  EXPECT_GT((first.back() - first.front()).Magnitude(), 10);
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(std::memcmp(&first[i], &second[i], sizeof(Vector3)), 0)
        << "step " << i << ": " << first[i].x << "," << first[i].y << "," << first[i].z << " vs "
        << second[i].x << "," << second[i].y << "," << second[i].z;
  }
}

}  // namespace
