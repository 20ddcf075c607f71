// The car: engine (revs, limiter, traction control, speed limit, boost, start, health, the wheels it
// follows), gearbox (ratios, automatic shifts, reverse, per-wheel over-speed), brakes (ABS, launch
// hold, hand brake), steering (speed limit, turn term, rate curves, drift help, yaw assists, drift-angle
// limiter) and one full drive on a floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "damage/DamageableObject.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "support/EventWatcher.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;
using Zavrin::CarController;

// The car with its run-time state open to the test, to start a step from a chosen state.
class CarProbe : public CarController {
 public:
  void SetEngine(bool on, float rpm) {
    engineIsOn_ = on;
    engineRPM_ = rpm;
  }
  void SetGear(int gear) { _CurrentGear = gear; }
  void SetPedals(float acceleration, float brake) {
    currentAcceleration_ = acceleration;
    currentBrake_ = brake;
  }
  using CarController::HorizontalControl;
};

class CarTest : public ::testing::Test {
 protected:
  // Ratios [3, 2, 1.5, 1.2, 1], final drive 4, reverse 3; a flat torque factor of 1.
  static void Tune(CarController& car) {
    car.Gearbox.GearsRatio = {3, 2, 1.5f, 1.2f, 1};
    car.Gearbox.MainRatio = 4;
    car.Gearbox.ReversGearRatio = 3;
    car.Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 10, 1);
  }

  CarProbe* Build(const Vector3& position, const std::function<void(CarProbe&)>& configure) {
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
    v = test::CreateWheeledVehicle<CarProbe>(ctx, position, engine::Quaternion::Identity(),
                                             [&](CarProbe& car) {
                                               Tune(car);
                                               control = car.Owner().AddComponent<test::ScriptedCarControl>();
                                               if (configure) configure(car);
                                             });
    return static_cast<CarProbe*>(v.vehicle);
  }
  // Hanging in the air without gravity: no wheel touches anything, the steps are called by hand.
  CarProbe* Floating(const std::function<void(CarProbe&)>& configure = {}) {
    CarProbe* car = Build({0, 50, 0}, configure);
    v.body->useGravity = false;
    return car;
  }
  // Settled on a floor with the engine off and no input.
  CarProbe* OnFloor(const std::function<void(CarProbe&)>& configure = {}) {
    test::AddFloor(ctx);
    CarProbe* car = Build({0, test::kTestVehicleRideHeight, 0}, configure);
    ctx.Simulate(1);
    return car;
  }
  // Moves the body and runs the vehicle base step twice, so the previous velocity angle matches.
  void Move(CarController& car, const Vector3& velocity) { Move(car, velocity, velocity); }
  // ... or is that of the velocity `before`.
  void Move(CarController& car, const Vector3& velocity, const Vector3& before) {
    v.body->SetVelocity(before);
    car.VehicleController::PerPhysicsStep();
    v.body->SetVelocity(velocity);
    car.VehicleController::PerPhysicsStep();
  }
  // A horizontal velocity `degrees` to the right of the nose of a car facing +z.
  static Vector3 Heading(float degrees, float speed) {
    const float a = degrees * engine::Mathf::Deg2Rad;
    return Vector3{std::sin(a), 0, std::cos(a)} * speed;
  }

  test::SceneTestContext ctx;
  test::WheeledVehicle v;
  test::ScriptedCarControl* control = nullptr;
};

class CarEngine : public CarTest {};
class CarGearbox : public CarTest {};
class CarBrakes : public CarTest {};
class CarSteering : public CarTest {};
class CarDrive : public CarTest {};

// --- engine -----------------------------------------------------------------------------------------

TEST_F(CarEngine, FreeRevsInNeutralAtTheFastOrSlowRate) {
  CarProbe* car = Floating();
  struct Row {
    float throttle;
    float from;
    float rpm;     // after one 0.02 s step
    float target;  // (rpm + 1000) x throttle within [700, 7000]
    float load;
  } rows[] = {
      {1, 700, 1000, 1700, 1},              // rate 15: 30 % of the 1000 RPM gap
      {1, 6100, 6370, 7000, 1},             // target capped at MaxRPM
      {0.5f, 700, 745, 850, 0.25f},         // half throttle: half the gap's load
      {0, 3000, 2816, 700, 0},              // released: rate 4, 8 % of the way down to idle
      {0.05f, 3000, 2816.0f, 700, -0.05f},  // a touch of throttle below 0.1 stays on the slow rate
  };
  for (const Row& r : rows) {
    control->acceleration = r.throttle;
    car->SetEngine(true, r.from);
    car->FixedUpdateEngine();
    EXPECT_NEAR(car->EngineRPM(), r.rpm, 0.01f) << r.throttle << " from " << r.from;
    EXPECT_NEAR(car->TargetRPM(), r.target, 0.01f) << r.throttle << " from " << r.from;
    EXPECT_NEAR(car->EngineLoad(), r.load, 1e-4f) << r.throttle << " from " << r.from;
  }
  // From idle at full throttle the climb is 300 RPM a step until the target reaches MaxRPM.
  control->acceleration = 1;
  car->SetEngine(true, 700);
  for (int i = 0; i < 18; ++i) car->FixedUpdateEngine();
  EXPECT_NEAR(car->EngineRPM(), 6100, 0.05f);
  EXPECT_FALSE(car->InCutOff);
}

TEST_F(CarEngine, RevLimiterCutsForItsTimeAndReentersAtExactlyTheTargetRpm) {
  CarProbe* car = Floating([](CarProbe& c) { c.Engine.ProbabilityBackfire = 1; });
  test::EventWatcher<> backfires(car->BackFireAction);
  control->acceleration = 1;
  car->SetEngine(true, 6700);
  car->FixedUpdateEngine();  // 6700 + 0.3 x 300
  EXPECT_NEAR(car->EngineRPM(), 6790, 0.01f);
  EXPECT_FALSE(car->InCutOff);
  car->FixedUpdateEngine();  // 6790 + 0.3 x 210 reaches the limiter
  EXPECT_NEAR(car->EngineRPM(), 6853, 0.01f);
  EXPECT_TRUE(car->InCutOff);
  EXPECT_FLOAT_EQ(car->CutOffTimer, 0.1f);
  EXPECT_EQ(backfires.Count(), 1u);

  // Five steps of 0.02 s pulled 30 % of the way towards 6400 each.
  const float pulled[] = {6717.1f, 6621.97f, 6555.379f, 6508.7653f, 6476.1357f};
  for (float rpm : pulled) {
    car->FixedUpdateEngine();
    EXPECT_TRUE(car->InCutOff);
    EXPECT_NEAR(car->EngineRPM(), rpm, 0.01f);
    EXPECT_EQ(car->EngineLoad(), 0);
  }
  // Timer spent: exactly 6400, and the normal step runs on from there in the same step.
  car->FixedUpdateEngine();
  EXPECT_FALSE(car->InCutOff);
  EXPECT_NEAR(car->EngineRPM(), 6400 + 0.3f * 600, 0.01f);
  EXPECT_EQ(backfires.Count(), 1u);
  for (int i = 0; i < 3; ++i) car->FixedUpdateEngine();  // 6706, 6794.2, 6855.94
  EXPECT_TRUE(car->InCutOff);
  EXPECT_EQ(backfires.Count(), 2u);
}

TEST_F(CarEngine, TractionControlCutsTorqueWithTheDriveWheelSlip) {
  CarProbe* car = Floating();
  control->acceleration = 1;
  struct Row {
    float tcs;
    float slip;  // mean of the two drive wheels (given as 0.5 x slip and 1.5 x slip)
    float throttle;
    float factor;  // 4 - TCS - 2 x slip within [0, 1]
  } rows[] = {
      {1, 1.25f, 1, 0.5f}, {1, 1.0f, 1, 1},       {1, 1.5f, 1, 0},
      {1, 2.0f, 1, 0},     {0.5f, 1.5f, 1, 0.5f}, {1, 1.5f, 0.1f, 1},  // at 0.1 throttle or less it stays out
      {0, 3.0f, 1, 1},                                                 // switched off
  };
  for (const Row& r : rows) {
    car->Steer.TCS = r.tcs;
    control->acceleration = r.throttle;
    v.wheels[2]->ForwardSlipNormalized = 0.5f * r.slip;
    v.wheels[3]->ForwardSlipNormalized = 1.5f * r.slip;
    car->SetEngine(true, 3000);
    car->FixedUpdateEngine();
    EXPECT_NEAR(car->TCSMultiplayer(), r.factor, 1e-5f) << r.tcs << " " << r.slip;
    EXPECT_NEAR(car->CurrentMotorTorque(), r.factor, 1e-5f) << r.tcs << " " << r.slip;  // flat curve
  }
}

TEST_F(CarEngine, TorqueFadesFromHalfTheSpeedLimitToNothingAtIt) {
  CarProbe* car = Floating();
  struct Row {
    float limit;
    float speed;
    float factor;
  } rows[] = {
      {40, 10, 1}, {40, 20, 1}, {40, 30, 0.5f}, {40, 36, 0.2f},
      {40, 40, 0}, {40, 55, 0}, {0, 55, 1},  // no limit
  };
  for (const Row& r : rows) {
    car->Engine.SpeedLimit = r.limit;
    Move(*car, {0, 0, r.speed});
    EXPECT_NEAR(car->CurrentMotorTorque(), r.factor, 1e-4f) << r.limit << " at " << r.speed;
  }
}

TEST_F(CarEngine, BoostDoublesTorqueForExactlyItsTwoSecondsAndNeverRefills) {
  CarProbe* car = Floating([](CarProbe& c) { c.Engine.EnableBoost = true; });
  EXPECT_FLOAT_EQ(car->BoostAmount(), 2);
  car->SetEngine(true, 3000);
  control->boost = true;
  for (int i = 0; i < 100; ++i) {  // 100 steps of 0.02 s
    car->FixedUpdateEngine();
    ASSERT_TRUE(car->InBoost()) << i;
    EXPECT_NEAR(car->CurrentMotorTorque(), 2, 1e-6f);
  }
  EXPECT_EQ(car->BoostAmount(), 0);
  car->FixedUpdateEngine();
  EXPECT_FALSE(car->InBoost());
  EXPECT_NEAR(car->CurrentMotorTorque(), 1, 1e-6f);
  control->boost = false;
  car->FixedUpdateEngine();
  control->boost = true;
  car->FixedUpdateEngine();
  EXPECT_FALSE(car->InBoost());
}

TEST_F(CarEngine, TurboSpoolsWithRpmAndDropsDuringAGearChange) {
  CarProbe* car = Floating([](CarProbe& c) { c.Engine.EnableTurbo = true; });
  control->acceleration = 1;
  car->SetEngine(true, 3400);
  car->FixedUpdateEngine();  // revs to 3400 + 0.3 x 1000 = 3700: t = 3700 / 6800
  const float t = 3700.0f / 6800;
  EXPECT_NEAR(car->CurrentTurbo(), t * (t * 3 * 0.02f), 1e-5f);
  EXPECT_NEAR(car->CurrentMotorTorque(), 1 + car->CurrentTurbo() * 0.2f, 1e-5f);
  const float spooled = car->CurrentTurbo();
  car->ChangeGearTimer = 0.1f;
  car->FixedUpdateEngine();  // target 0 at rate 10: 20 % of the way down
  EXPECT_NEAR(car->CurrentTurbo(), spooled * 0.8f, 1e-6f);
}

// The accelerator reaches the wheels times the engine part's health: 1st gear, 75 N m x 12 at full.
TEST_F(CarEngine, ADamagedEngineDeliversItsShareOfTheAccelerator) {
  Zavrin::DamageableObject* part = nullptr;
  CarProbe* car = Floating([&](CarProbe& c) {
    c.Gearbox.AutomaticGearBox = false;
    part = ctx.Add<Zavrin::DamageableObject>("engine");
    c.EngineDamageableObject = part;
  });
  car->SetGear(1);
  struct Row {
    float damage;  // of the part's 100 health
    float throttle;
    float accelerator;
  } rows[] = {{0, 1, 1}, {50, 1, 0.5f}, {75, 0.8f, 0.2f}, {99, 1, 0.01f}};
  for (const Row& r : rows) {
    part->RestoreObject();
    part->SetDamage(r.damage);
    control->acceleration = r.throttle;
    car->SetEngine(true, 3000);
    car->FixedUpdateEngine();
    EXPECT_NEAR(car->CurrentAcceleration(), r.accelerator, 1e-6f) << r.damage;
    car->FixedUpdateTransmition();
    EXPECT_NEAR(v.colliders[2]->motorTorque, 900 * r.accelerator, 1e-3f) << r.damage;
  }
}

// Where the engine heads, with the rear wheels spinning forwards in the air at different speeds: tied
// to their mean through the gear when they turn the way it drives, or under the hand brake; revving
// freely otherwise; to idle in the reverse a gearbox does not have, which also gets no torque.
TEST_F(CarEngine, TargetRpmFollowsTheLiveDriveWheelsThroughTheGear) {
  CarProbe* car = Floating([](CarProbe& c) { c.Gearbox.AutomaticGearBox = false; });
  car->SetEnabled(false);  // spin the rear wheels by hand
  v.colliders[2]->motorTorque = 80;
  v.colliders[3]->motorTorque = 40;
  ctx.Simulate(0.2);
  car->SetEnabled(true);
  const float left = v.wheels[2]->RPM(), right = v.wheels[3]->RPM();
  ASSERT_GT(left, 1.5f * right);
  ASSERT_GT(right * 12, 700);             // each alone ties the engine above idle
  ASSERT_LT(left, (3000 + 400) / 12.0f);  // slower than first gear's engine allows: full torque
  const float tied = (left + right) * 0.5f * 12;
  struct Row {
    int gear;
    bool handBrake;
    bool hasReverse;
    float target;
    float torque;  // on the left rear wheel
  } rows[] = {
      {1, false, true, tied, 900},    // turning the way first gear drives
      {-1, false, true, 4000, -900},  // against reverse: free, (3000 + 1000) x 1
      {-1, true, true, tied, -900},   // the hand brake ties the engine to them anyway
      {0, false, true, 4000, 0},      // neutral revs freely
      {0, true, true, 700, 0},        // ... unless the hand brake ties it: ratio 0, so idle
      {-1, false, false, 700, 0},     // no reverse gear: idle and no torque
  };
  for (const Row& r : rows) {
    car->Gearbox.HasRGear = r.hasReverse;
    car->SetGear(r.gear);
    control->handBrake = r.handBrake;
    control->acceleration = 1;
    car->SetEngine(true, 3000);
    car->FixedUpdateEngine();
    EXPECT_NEAR(car->TargetRPM(), r.target, 0.5f) << r.gear << (r.handBrake ? " hand brake" : "");
    car->SetEngine(true, 3000);
    car->FixedUpdateTransmition();
    EXPECT_NEAR(v.colliders[2]->motorTorque, r.torque, 1e-3f) << r.gear << (r.handBrake ? " hand brake" : "");
  }

  // A dead drive wheel is left out of the mean; with none left the engine follows idle.
  car->Gearbox.HasRGear = true;
  car->SetGear(1);
  control->handBrake = false;
  v.wheels[2]->SetDamage(1000);
  car->SetEngine(true, 3000);
  car->FixedUpdateEngine();
  EXPECT_NEAR(car->TargetRPM(), right * 12, 0.5f);
  v.wheels[3]->SetDamage(1000);
  car->SetEngine(true, 3000);
  car->FixedUpdateEngine();
  EXPECT_NEAR(car->TargetRPM(), 7000, 0.5f);  // 700 x 12, within MaxRPM
}

// A floating car whose engine health is a part's: whole, or dead. The throttle goes in at the second
// step, and the start's curve and outcome are checked over its 0.5 s.
class CarEngineStart : public CarTest {
 protected:
  CarProbe* Begin(bool dead) {
    Zavrin::DamageableObject* part = nullptr;
    CarProbe* car = Floating([&](CarProbe& c) {
      part = ctx.Add<Zavrin::DamageableObject>("engine");
      c.EngineDamageableObject = part;
    });
    if (dead) part->Kill();
    starts = std::make_unique<test::EventWatcher<float>>(car->OnStartEngineAction);
    ctx.Step();  // no throttle: nothing starts
    EXPECT_EQ(starts->Count(), 0u);
    control->acceleration = 0.6f;
    ctx.Step();
    EXPECT_EQ(starts->Count(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(starts->Last()), 0.5f);
    ctx.Simulate(0.2);  // part way: the revs rise with the square of the elapsed share
    EXPECT_GT(car->EngineRPM(), 0);
    EXPECT_LT(car->EngineRPM(), 700 * 0.25f);
    EXPECT_FALSE(car->EngineIsOn());
    control->acceleration = 0;  // leave the revs where the start puts them
    ctx.Simulate(0.4);
    EXPECT_EQ(starts->Count(), 1u);
    return car;
  }
  std::unique_ptr<test::EventWatcher<float>> starts;
};

TEST_F(CarEngineStart, AWholeEngineCatchesAtIdleAndStopsOnCommand) {
  CarProbe* car = Begin(false);
  EXPECT_TRUE(car->EngineIsOn());
  EXPECT_EQ(car->EngineRPM(), 700);
  test::EventWatcher<> stops(car->OnStopEngineAction);
  car->StopEngine();
  EXPECT_FALSE(car->EngineIsOn());
  EXPECT_EQ(car->EngineRPM(), 0);
  EXPECT_EQ(stops.Count(), 1u);
}

TEST_F(CarEngineStart, ADeadEngineFailsEveryAttempt) {
  CarProbe* car = Begin(true);
  EXPECT_FALSE(car->EngineIsOn());
  EXPECT_EQ(car->EngineRPM(), 0);
  control->acceleration = 1;  // each failure is followed by another try
  ctx.Simulate(2);
  EXPECT_FALSE(car->EngineIsOn());
  EXPECT_GE(starts->Count(), 3u);
}
TEST_F(CarEngine, BrokenControlValuesReadAsReleasedOrWithinRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CarProbe* car = Floating([](CarProbe& c) { c.StartEngineInAwake = true; });
  EXPECT_TRUE(car->EngineIsOn());
  EXPECT_EQ(car->EngineRPM(), 700);
  control->acceleration = nan;
  control->brakeReverse = 3;
  control->horizontal = nan;
  car->PerPhysicsStep();
  EXPECT_EQ(car->CurrentAcceleration(), 0);
  EXPECT_EQ(car->CurrentBrake(), 1);
  EXPECT_EQ(car->HorizontalControl(), 0);
  EXPECT_TRUE(std::isfinite(car->EngineRPM()));
  EXPECT_TRUE(std::isfinite(car->CurrentSteerAngle));
  control->acceleration = 7;
  control->horizontal = -4;
  car->FixedUpdateEngine();
  EXPECT_EQ(car->CurrentAcceleration(), 1);
  EXPECT_EQ(car->HorizontalControl(), -1);
}

// --- gearbox ----------------------------------------------------------------------------------------

TEST_F(CarGearbox, BuildsItsTablesAtSetUp) {
  CarProbe* car = Floating();
  EXPECT_EQ(car->AllGearsRatio, (std::vector<float>{-12, 0, 12, 8, 6, 4.8f, 4}));
  ASSERT_EQ(car->DriveWheels.size(), 2u);  // the rear wheels, in order
  EXPECT_EQ(car->DriveWheels[0].Get(), v.wheels[2]);
  EXPECT_EQ(car->DriveWheels[1].Get(), v.wheels[3]);
  EXPECT_FLOAT_EQ(car->MaxMotorTorque, 75);  // 150 N m shared by two wheels
  ASSERT_EQ(car->SteeringWheels.size(), 2u);
  EXPECT_EQ(car->SteeringWheels[0].Get(), v.wheels[0]);
  EXPECT_EQ(car->WheelMaxSteerAngle, 1);
  EXPECT_EQ(car->CurrentGear(), 0);
  EXPECT_EQ(car->CarControl(), control);  // found on the car's own object
}

TEST_F(CarGearbox, ShiftCommandsAndTheirRefusals) {
  CarProbe* car = Floating([](CarProbe& c) { c.Engine.ProbabilityBackfire = 1; });
  test::EventWatcher<int> gears(car->OnChangeGearAction);
  test::EventWatcher<> backfires(car->BackFireAction);
  car->NextGear();
  EXPECT_EQ(car->CurrentGear(), 1);
  EXPECT_FLOAT_EQ(car->ChangeGearTimer, 0.3f);
  EXPECT_EQ(backfires.Count(), 1u);
  car->NextGear();  // refused while the change runs
  car->PrevGear();
  EXPECT_EQ(car->CurrentGear(), 1);
  car->ChangeGearTimer = 0;
  car->PrevGear();
  car->ChangeGearTimer = 0;
  car->PrevGear();  // neutral to reverse
  EXPECT_EQ(car->CurrentGear(), -1);
  EXPECT_FLOAT_EQ(car->ChangeGearTimer, 0.2f);
  car->ChangeGearTimer = 0;
  car->PrevGear();  // nothing below reverse
  EXPECT_EQ(car->CurrentGear(), -1);
  EXPECT_EQ(car->ChangeGearTimer, 0);
  EXPECT_EQ(gears.calls, (std::vector<std::tuple<int>>{{1}, {0}, {-1}}));
  EXPECT_EQ(backfires.Count(), 1u);  // downshifts never backfire

  car->SetCurrentGear(5);
  car->NextGear();  // top gear
  EXPECT_EQ(car->CurrentGear(), 5);
  car->SetCurrentGear(9);  // beyond the table
  EXPECT_EQ(car->CurrentGear(), 5);
}

TEST_F(CarGearbox, AGearboxWithoutForwardGearsStaysInNeutral) {
  CarProbe* car = Floating([](CarProbe& c) { c.Gearbox.GearsRatio.clear(); });
  EXPECT_EQ(car->AllGearsRatio, (std::vector<float>{-12, 0}));
  car->NextGear();
  EXPECT_EQ(car->CurrentGear(), 0);
}

TEST_F(CarGearbox, AutomaticUpAndDownshiftsOnAGroundedCar) {
  CarProbe* car = OnFloor([](CarProbe& c) { c.Engine.ProbabilityBackfire = 1; });
  ASSERT_TRUE(v.wheels[2]->IsGrounded());
  test::EventWatcher<> backfires(car->BackFireAction);
  struct Row {
    int gear;
    float rpm;
    float throttle;
    float slip;  // of one drive wheel
    int expected;
    float timer;  // shift time started
  } rows[] = {
      {2, 6600, 1, 0, 3, 0.3f},   // over 6500: up
      {2, 6600, 1, 0.95f, 2, 0},  // a slipping drive wheel blocks it
      {5, 6600, 1, 0, 5, 0},      // top gear
      {3, 3000, 1, 0, 2, 0.2f},   // 4000 in 2nd + 500 stays under 6500: down
      {3, 4500, 1, 0, 3, 0},      // 6000 + 500 is not under 6500: stays
      {1, 700, 1, 0, 1, 0},       // first gear holds at idle
      {1, 690, 0, 0, 0, 0.2f},    // 10 RPM under idle: down to neutral
      {0, 700, 1, 0, 1, 0},       // throttle in neutral engages first at once
  };
  for (const Row& r : rows) {
    car->SetGear(r.gear);
    car->SetEngine(true, r.rpm);
    car->SetPedals(r.throttle, 0);
    car->ChangeGearTimer = 0;
    v.wheels[3]->ForwardSlipNormalized = r.slip;
    const size_t fired = backfires.Count();
    car->FixedUpdateTransmition();
    EXPECT_EQ(car->CurrentGear(), r.expected) << r.gear << " at " << r.rpm;
    EXPECT_FLOAT_EQ(car->ChangeGearTimer, r.timer) << r.gear << " at " << r.rpm;
    EXPECT_EQ(backfires.Count() - fired, r.expected > r.gear && r.timer > 0 ? 1u : 0u);
  }
}

TEST_F(CarGearbox, AirborneOrManualBoxesNeverShiftByThemselves) {
  CarProbe* car = Floating();
  car->SetGear(2);
  car->SetEngine(true, 6600);
  car->SetPedals(1, 0);
  car->FixedUpdateTransmition();  // no drive wheel touches the ground
  EXPECT_EQ(car->CurrentGear(), 2);
  car->Gearbox.AutomaticGearBox = false;
  car->SetEngine(true, 2000);
  car->SetPedals(0, 0);
  car->FixedUpdateTransmition();  // no downshift, no neutral at a standstill
  EXPECT_EQ(car->CurrentGear(), 2);
}

// A driver's shift in an automatic box stands for the hold time before the box chooses again; the
// box's own shifts start no hold.
TEST_F(CarGearbox, ADriversShiftStandsForTheHoldTimeThenTheBoxTakesOver) {
  CarProbe* car = OnFloor();
  ASSERT_TRUE(v.wheels[2]->IsGrounded());
  struct Row {
    const char* what;
    int from;
    bool up;    // the driver's command
    float rpm;  // held while the box decides
    int after;  // the gear the box then chooses
  } rows[] = {
      {"up at low revs", 3, true, 3000, 3},      // 4th at 3000: the box would drop back to 3rd
      {"down at high revs", 3, false, 6600, 3},  // 2nd at 6600: the box would go back up
  };
  const int holdSteps = static_cast<int>(std::lround(CarController::kManualShiftHoldTime / 0.02f));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    car->SetGear(r.from);
    car->ChangeGearTimer = 0;
    car->ManualShiftHoldTimer = 0;
    car->SetPedals(1, 0);
    r.up ? car->NextGear() : car->PrevGear();
    const int chosen = car->CurrentGear();
    ASSERT_NE(chosen, r.from);
    int steps = 0;
    while (car->CurrentGear() == chosen && steps < 1000) {
      car->SetEngine(true, r.rpm);
      car->FixedUpdateTransmition();
      ++steps;
    }
    EXPECT_EQ(steps, holdSteps) << "the box took over after " << steps * 0.02f << " s";
    EXPECT_EQ(car->CurrentGear(), r.after);
    EXPECT_EQ(car->ManualShiftHoldTimer, 0);
  }
  // Its own shift leaves the next one free: 3rd at 3000 drops to 2nd as soon as the change is done.
  int steps = 0;
  while (car->CurrentGear() == 3 && steps < 1000) {
    car->SetEngine(true, 3000);
    car->FixedUpdateTransmition();
    ++steps;
  }
  EXPECT_EQ(car->CurrentGear(), 2);
  EXPECT_EQ(steps, 15);  // the 0.3 s of its upshift
  EXPECT_EQ(car->ManualShiftHoldTimer, 0);
  car->NextGear();
  car->ResetVehicle();
  EXPECT_EQ(car->ManualShiftHoldTimer, 0) << "a reset car starts afresh";
}

// The player's choice of manual gears overrides the designer's automatic: the box never shifts by
// itself, the rev limiter holds the engine, and in reverse the pedals keep their places.
TEST_F(CarGearbox, ThePlayersManualChoiceNeverShiftsByItself) {
  CarProbe* car = OnFloor([](CarProbe& c) { c.StartEngineInAwake = true; });
  ASSERT_TRUE(car->Gearbox.AutomaticGearBox);
  car->PlayerManualGearbox = true;
  car->SetGear(1);
  control->acceleration = 1;
  float topRPM = 0;
  bool cut = false;
  for (int step = 0; step < 200; ++step) {  // 4 s of full throttle
    ctx.Step();
    ASSERT_EQ(car->CurrentGear(), 1) << "at " << step * 0.02f << " s, " << car->EngineRPM() << " RPM";
    topRPM = std::max(topRPM, car->EngineRPM());
    cut = cut || car->InCutOff;
  }
  EXPECT_TRUE(cut) << "the limiter never cut: the test did not reach the upshift point";
  EXPECT_LE(topRPM, car->Engine.MaxRPM);
  control->acceleration = 0;
  control->brakeReverse = 1;
  for (int step = 0; step < 200; ++step) ctx.Step();  // braked to a stop: still in 1st, no reverse
  EXPECT_EQ(car->CurrentGear(), 1);
  EXPECT_LT(car->CurrentSpeed(), 0.5f);

  car->SetGear(-1);
  control->acceleration = 0.7f;
  control->brakeReverse = 0;
  car->FixedUpdateEngine();
  EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 0.7f) << "the throttle drives in reverse";
  EXPECT_EQ(car->CurrentBrake(), 0);
  car->PlayerManualGearbox = false;  // the designer's automatic again: reverse swaps the pedals
  car->FixedUpdateEngine();
  EXPECT_FLOAT_EQ(car->CurrentBrake(), 0.7f);
}

TEST_F(CarGearbox, NoTorqueForTheUpshiftTimeThenTheGearsTorque) {
  CarProbe* car = Floating([](CarProbe& c) { c.Gearbox.AutomaticGearBox = false; });
  car->SetGear(1);
  car->SetEngine(true, 3000);
  car->SetPedals(1, 0);
  car->FixedUpdateTransmition();  // 1 x 1 x 75 N m x 12
  EXPECT_FLOAT_EQ(v.colliders[2]->motorTorque, 900);
  EXPECT_EQ(v.colliders[0]->motorTorque, 0);  // front wheels are not driven
  car->NextGear();
  int withoutTorque = 0;
  while (car->ChangeGearTimer > 0 && withoutTorque < 100) {
    car->FixedUpdateTransmition();
    ASSERT_EQ(v.colliders[2]->motorTorque, 0);
    ++withoutTorque;
  }
  EXPECT_EQ(withoutTorque, 15);  // 0.3 s of 0.02 s steps
  car->FixedUpdateTransmition();
  EXPECT_FLOAT_EQ(v.colliders[2]->motorTorque, 600);  // 75 x 8 in 2nd
}

TEST_F(CarGearbox, ADriveWheelRunningAheadOfTheEngineIsHeldBack) {
  CarProbe* car = Floating([](CarProbe& c) { c.Gearbox.AutomaticGearBox = false; });
  car->SetEnabled(false);  // spin the rear wheels in the air by hand, one each way
  v.colliders[2]->motorTorque = 300;
  v.colliders[3]->motorTorque = -300;
  ctx.Simulate(0.2);
  car->SetEnabled(true);
  const float ahead = v.wheels[2]->RPM();
  ASSERT_GT(ahead, 100);
  ASSERT_LT(v.wheels[3]->RPM(), -100);

  car->SetGear(1);  // ratio 12: T = 900 N m, 400 engine RPM are 33.3 at the wheel
  car->SetPedals(1, 0);
  struct Row {
    float enginePerWheel;  // the engine RPM plus 400, as a share of the forward wheel's RPM
    float forward;         // torque on the wheel spinning forwards
  } rows[] = {
      {0.5f, 900 * (1 - 2.0f)},   // twice as fast as the engine allows: -T
      {0.8f, 900 * (1 - 1.25f)},  // 25 % ahead
      {2.0f, 900},                // slower than the engine: full torque
  };
  for (const Row& r : rows) {
    car->SetEngine(true, ahead * r.enginePerWheel * 12 - 400);
    car->FixedUpdateTransmition();
    EXPECT_NEAR(v.colliders[2]->motorTorque, r.forward, 0.5f) << r.enginePerWheel;
    EXPECT_FLOAT_EQ(v.colliders[3]->motorTorque, 900) << r.enginePerWheel;  // turning against the gear
  }
}

TEST_F(CarGearbox, BrakeInNeutralEngagesReverseWhereThePedalsSwap) {
  CarProbe* car = Floating([](CarProbe& c) { c.StartEngineInAwake = true; });
  test::EventWatcher<int> gears(car->OnChangeGearAction);
  control->brakeReverse = 1;
  car->PerPhysicsStep();
  EXPECT_EQ(car->CurrentGear(), -1);  // in the same step, without shift time
  EXPECT_EQ(car->ChangeGearTimer, 0);
  car->PerPhysicsStep();
  EXPECT_EQ(car->CurrentAcceleration(), 1);  // the reverse pedal drives
  EXPECT_EQ(car->CurrentBrake(), 0);
  EXPECT_FLOAT_EQ(v.colliders[2]->motorTorque, -900);  // 75 N m x -12
  control->acceleration = 0.4f;
  car->PerPhysicsStep();
  EXPECT_FLOAT_EQ(car->CurrentBrake(), 0.4f);  // the accelerator brakes
  control->acceleration = 0;
  control->brakeReverse = 0;
  car->PerPhysicsStep();
  EXPECT_EQ(car->CurrentGear(), 0);  // released at a standstill: neutral
  EXPECT_EQ(gears.calls, (std::vector<std::tuple<int>>{{-1}, {0}}));

  car->SetGear(3);
  car->ResetVehicle();
  EXPECT_EQ(car->CurrentGear(), 0);
  EXPECT_EQ(car->EngineRPM(), 700);
}

// --- brakes -----------------------------------------------------------------------------------------

TEST_F(CarBrakes, AbsReleasesWheelsAboveItsSlipThreshold) {
  CarProbe* car = Floating();
  struct Row {
    float abs;
    float slip;
    bool released;
  } rows[] = {
      {1, 1.61f, true},                           // threshold 2.8 - 1.2 = 1.6
      {1, 1.59f, false},    {0.5f, 2.21f, true},  // threshold 2.2
      {0.5f, 2.19f, false}, {0, 5, false},        // no ABS
  };
  for (const Row& r : rows) {
    car->Steer.ABS = r.abs;
    car->SetPedals(0, 1);
    v.wheels[1]->ForwardSlipNormalized = r.slip;
    car->FixedUpdateBrakeLogic();
    EXPECT_EQ(v.wheels[1]->CurrentBrakeTorque, r.released ? 0 : 1000) << r.abs << " " << r.slip;
    EXPECT_EQ(v.wheels[0]->CurrentBrakeTorque, 1000);
    EXPECT_EQ(car->ABSIsActive(), r.released) << r.abs << " " << r.slip;
  }
}

TEST_F(CarBrakes, LaunchHoldAndHandBrakeChooseTheWheelsThatBrake) {
  CarProbe* car = Floating([](CarProbe& c) { c.Steer.ABS = 1; });
  struct Row {
    float throttle;
    float brake;
    bool handBrake;
    float speed;
    float front;  // requested brake torque, N m
    float rear;   // the driven and hand-brake wheels
  } rows[] = {
      {1, 1, false, 3, 1000, 0},                                // launch: only the free wheels hold
      {1, 1, false, 6, 1000, 1000},                             // too fast for a launch: all brake
      {0, 0.5f, false, 6, 500, 500}, {0, 1, true, 6, 0, 1000},  // the hand brake overrides the foot brake
      {0, 0, false, 0, 0, 0},
  };
  for (const Row& r : rows) {
    control->handBrake = r.handBrake;
    car->SetPedals(r.throttle, r.brake);
    Move(*car, {0, 0, r.speed});
    car->FixedUpdateBrakeLogic();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v.wheels[i]->CurrentBrakeTorque, i < 2 ? r.front : r.rear)
          << i << ": " << r.throttle << " " << r.brake << " " << r.speed;
    }
  }
}

// Both pedals on the move: the brake wins and the drive wheels get no torque; at launch speed both
// stay for the launch hold; under the hand brake the throttle keeps driving.
TEST_F(CarBrakes, BrakeWinsOverTheThrottleOnTheMove) {
  CarProbe* car = Floating([](CarProbe& c) { c.StartEngineInAwake = true; });
  struct Row {
    float speed;
    bool handBrake;
    float acceleration;  // what the car takes
    float torque;        // on a drive wheel, N m
  } rows[] = {
      {20, false, 0, 0},   // braking at speed: no drive
      {6, false, 0, 0},    // just above launch speed
      {3, false, 1, 900},  // the launch: the drive wheels spin while the others hold
      {20, true, 1, 900},  // the hand brake leaves the foot brake out
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.speed << " m/s, hand brake " << r.handBrake);
    car->SetGear(1);
    car->ChangeGearTimer = 0;
    control->acceleration = 1;
    control->brakeReverse = 1;
    control->handBrake = r.handBrake;
    Move(*car, {0, 0, r.speed});
    car->SetEngine(true, 3000);
    car->FixedUpdateEngine();
    EXPECT_EQ(car->CurrentAcceleration(), r.acceleration);
    EXPECT_EQ(car->CurrentBrake(), 1);
    car->Gearbox.AutomaticGearBox = false;  // the table pins the pedals, not the gear choice
    car->FixedUpdateTransmition();
    car->Gearbox.AutomaticGearBox = true;
    EXPECT_NEAR(v.colliders[2]->motorTorque, r.torque, 1) << "the rear wheels drive";
  }
  control->brakeReverse = 0;  // the throttle alone at speed still drives
  control->handBrake = false;
  car->FixedUpdateEngine();
  EXPECT_EQ(car->CurrentAcceleration(), 1);
}

// --- steering ---------------------------------------------------------------------------------------

TEST_F(CarSteering, DriftHelpCounterSteersIntoTheSlide) {
  CarProbe* car = Floating([](CarProbe& c) {
    c.Steer.SteerLimitCurve = engine::AnimationCurve::Constant(0, 100, 1);
    c.Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 180, 10000);
    c.Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 180, 10000);
  });
  struct Row {
    float driftAngle;  // degrees of velocity to the right of the nose
    int gear;
    float steer;  // input -1..1
    float angle;  // resulting steer angle: 0.8 x drift angle + input x 25, within 25
    float speed = 10;
  } rows[] = {
      {20, 1, 0, 16},      {40, 1, 0, 25},
      {-20, 1, 0, -16},    {20, 1, 0, 0, 1.4f},  // no help below MinSpeedForHelp (1.5 m/s)
      {125, 1, 0, 0},                            // nor past MaxVelocityAngleForHelp (120 degrees)
      {20, -1, 0, 0},                            // none in reverse
      {20, 0, 0, 0},                             // nor in neutral
      {0, 1, 0.5f, 12.5f}, {-20, 2, 0.2f, -11},
  };
  for (const Row& r : rows) {
    car->SetGear(r.gear);
    control->horizontal = r.steer;
    Move(*car, Heading(r.driftAngle, r.speed));
    car->CurrentSteerAngle = 0;
    car->PrevSteerAngle = 0;
    car->FixedUpdateSteering();
    EXPECT_NEAR(car->CurrentSteerAngle, r.angle, 1e-3f) << r.driftAngle << " in " << r.gear;
    EXPECT_NEAR(v.colliders[0]->steerAngle, r.angle, 1e-3f) << r.driftAngle << " in " << r.gear;
    EXPECT_EQ(v.colliders[2]->steerAngle, 0);
  }
}

// In neutral (no drift help): the input's lock and its rate shrink with the limit curve when moving
// forwards, and the change of the velocity angle since the last step is added on top.
TEST_F(CarSteering, SpeedLimitAndTheTurnOfTheVelocityShapeTheSteerAngle) {
  CarProbe* car = Floating([](CarProbe& c) {
    c.Steer.SteerLimitCurve = engine::AnimationCurve::Linear(0, 1, 20, 0.5f);  // 0.75 at 10 m/s
    // 500 degrees a second: at most 10 degrees a step, times the limit factor.
    c.Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 360, 500);
    c.Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 360, 500);
  });
  struct Row {
    float before;  // velocity angle of the previous step, degrees
    float angle;   // ... and of this one
    float speed;
    bool limit;  // EnableSteerLimit
    float steer;
    float from;  // steer angle before the step
    float expected;
  } rows[] = {
      {0, 0, 10, true, 1, 0, 7.5f},       // 0.75 x 10 degrees of travel this step
      {0, 0, 10, true, 1, 15, 18.75f},    // the lock at 10 m/s: 0.75 x 25
      {0, 0, 30, true, 1, 0, 5},          // past the curve's end: 0.5
      {0, 0, 10, false, 1, 15, 25},       // limit switched off: full lock at full rate
      {180, 180, 10, true, 1, 15, 25},    // backwards: no limit
      {10, 19, 10, true, 0, 0, 2.5f},     // turn term: 9 degrees x 25 / 90
      {19, 10, 10, true, 0, 0, -2.5f},    // ... either way
      {10, 19, 10, true, 1, 15, 21.25f},  // added to the steered angle
      {-40, 60, 10, true, 0, 0, 25},      // 100 degrees of turn: within the lock
      {170, 160, 10, true, 0, 0, 0},      // none when moving backwards
      {10, 19, 0.5f, true, 0, 0, 0},      // nor while creeping (under 1 m/s)
  };
  for (const Row& r : rows) {
    car->Steer.EnableSteerLimit = r.limit;
    control->horizontal = r.steer;
    Move(*car, Heading(r.angle, r.speed), Heading(r.before, r.speed));
    car->CurrentSteerAngle = car->PrevSteerAngle = r.from;
    car->FixedUpdateSteering();
    EXPECT_NEAR(car->CurrentSteerAngle, r.expected, 1e-3f)
        << r.before << " -> " << r.angle << " at " << r.speed;
  }
}

// Sliding 20 degrees to the right in first gear with hands off: the counter-steer target is 16
// degrees. Turning towards the velocity uses one curve (here 10 degrees a second per degree still to
// go), turning away from it (or not turning) the other (here a flat 100 degrees a second).
TEST_F(CarSteering, DriftHelpSteersAwayFromTheVelocityAtItsOwnRate) {
  CarProbe* car = Floating([](CarProbe& c) {
    c.Steer.SteerLimitCurve = engine::AnimationCurve::Constant(0, 100, 1);
    c.Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Linear(0, 0, 100, 1000);
    c.Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::Constant(0, 180, 100);
  });
  struct Row {
    int gear;
    float steer;
    float prev;  // PrevSteerAngle
    float from;  // CurrentSteerAngle
    float expected;
  } rows[] = {
      {1, 0, 0, 0, 2},        // not turning: away, 2 degrees a step
      {1, 0, 3, 0, 2},        // turning left of the velocity: away
      {1, 0, -3, 0, 4},       // turning right towards it: 0.2 x |20 - 0|
      {1, 0, 20, 24, 22},     // turning right past it: away
      {1, 0, 25, 24, 23.2f},  // turning left back towards it: 0.2 x |20 - 24|
      {0, 0.4f, 0, 0, 4},     // no drift help: always the towards curve (target 10)
  };
  for (const Row& r : rows) {
    car->SetGear(r.gear);
    control->horizontal = r.steer;
    Move(*car, Heading(20, 10));
    car->PrevSteerAngle = r.prev;
    car->CurrentSteerAngle = r.from;
    car->FixedUpdateSteering();
    EXPECT_NEAR(car->CurrentSteerAngle, r.expected, 1e-3f) << r.gear << ": " << r.prev << " -> " << r.from;
  }
}

// The yaw assists on a car standing on its wheels, with a yaw rate given to the body and 0.02 s steps.
// Drift resistance (curve f(x) = x) brakes the yaw while the driver steers into the slide; the
// hand-brake rotation (curve g(x) = x + 2, read at -|yaw|) adds yaw; both scale with the input and
// the speed (full at 20 m/s). At a crawl with both pedals down, g(|yaw|) x input x 5 spins the car.
TEST_F(CarSteering, YawAssistsFollowTheInputTheSpeedAndTheSlide) {
  CarProbe* car = OnFloor([](CarProbe& c) {
    c.Steer.DriftResistanceCurve = engine::AnimationCurve::Linear(-10, -10, 10, 10);
    c.Steer.HandBrakeAngularHelpCurve = engine::AnimationCurve::Linear(-2, 0, 2, 4);
    c.Steer.MaxVelocityAngleForHelp = 170;  // so that the resistance's own 150 degree bound shows
  });
  for (Zavrin::Wheel* w : v.wheels) ASSERT_TRUE(w->IsGrounded());
  v.body->SetRotation(engine::Quaternion::Identity());  // straight ahead reads exactly 0 degrees
  car->SetGear(1);
  struct Row {
    float driftAngle;
    float speed;
    float yaw;
    float steer;
    bool handBrake;
    bool bothPedals;
    float after;
  } rows[] = {
      {30, 10, 1, 1, false, false, 0.995f},      // 1 x 0.5 x 0.02 x f(-1) x 30 / 60
      {90, 40, 1, 1, false, false, 0.98f},       // full strength past 20 m/s and 60 degrees
      {-30, 10, -1, -1, false, false, -0.995f},  // the mirror image
      {30, 10, 1, -1, false, false, 1},          // steering out of the slide: no resistance
      {155, 10, 1, 1, false, false, 1},          // nor past 150 degrees
      {-30, 10, 1, 1, true, false, 1.01f},       // hand brake: 0.01 x g(-1)
      {30, 10, 1, 1, true, false, 1.005f},       // both
      {30, 10, 1, 0, true, false, 1},            // hands off: neither
      {0, 10, 1, 1, true, false, 1},             // straight ahead: no drift help, no assist
      {0, 1, 0.5f, 1, false, true, 0.75f},       // spin help: 0.02 x g(0.5) x 1 x 5
      {0, 1, 0.5f, -1, false, true, 0.25f},      // ... to the left
      {0, 1, 0.5f, 1, false, false, 0.5f},       // only with both pedals
      {0, 2, 0.5f, 1, false, true, 0.5f},        // only below MinSpeedForHelp
  };
  for (const Row& r : rows) {
    control->horizontal = r.steer;
    control->handBrake = r.handBrake;
    car->SetPedals(r.bothPedals ? 1.0f : 0.0f, r.bothPedals ? 1.0f : 0.0f);
    Move(*car, Heading(r.driftAngle, r.speed));
    if (r.driftAngle == 0) {
      ASSERT_EQ(car->VelocityAngle(), 0);
    }
    v.body->SetAngularVelocity({0, r.yaw, 0});
    car->FixedUpdateSteering();
    EXPECT_NEAR(v.body->AngularVelocity().y, r.after, 1e-4f)
        << r.driftAngle << " at " << r.speed << ", steer " << r.steer << (r.handBrake ? ", hand brake" : "");
  }
}

TEST_F(CarSteering, TheVisualSteeringWheelTurnsWithTheSteerAngleFromItsStartingTilt) {
  engine::SceneObject* wheel = nullptr;
  CarProbe* car = Floating([&](CarProbe& c) {
    wheel = ctx.Create("steering wheel", &c.Owner());
    wheel->SetLocalRotation(engine::Quaternion::AngleAxis(20, Vector3::Right()));
    c.SteerWheel = wheel;
    c.SteerWheelMaxAngle = 450;
    c.Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::Constant(0, 180, 10000);
  });
  EXPECT_NEAR(car->SteerWheelStartXAngle, 20, 1e-3f);
  control->horizontal = 0.5f;  // standing still: no speed limit, 12.5 degrees of 25
  car->FixedUpdateSteering();
  car->UpdateSteerWheel();
  ASSERT_NEAR(car->CurrentSteerAngle, 12.5f, 1e-4f);
  const engine::Quaternion expected = engine::Quaternion::AngleAxis(20, Vector3::Right()) *
                                      engine::Quaternion::AngleAxis(225, Vector3{0, 0, -1});
  EXPECT_LT(engine::Quaternion::Angle(wheel->LocalRotation(), expected), 0.01f);
}

TEST_F(CarSteering, DriftAngleLimiterDampsYawThatTurnsFurtherIntoTheSlide) {
  CarProbe* car = OnFloor([](CarProbe& c) { c.Steer.DriftLimitAngle = 40; });
  for (Zavrin::Wheel* w : v.wheels) ASSERT_TRUE(w->IsGrounded());
  car->SetGear(1);
  struct Row {
    float driftAngle;
    float yaw;  // rad/s about up; positive turns right
    float limit;
    float after;            // with a 0.02 s step and all wheels down: y - 0.2 x (1 - t) x y
    const char* dead = "";  // wheels off the ground (dead ones count as such): FL FR RL RR
  } rows[] = {
      {20, -1, 40, -1},     // up to half the limit angle: untouched
      {30, -1, 40, -0.9f},  // half way to the limit: 10 % off
      {40, -1, 40, -0.8f},  // at the limit: 20 % off per step
      {60, -1, 40, -0.8f},
      {40, 1, 40, 1},                // turning out of the slide is left alone
      {-50, 2, 40, 1.6f},            // the mirror image
      {40, -1, 0, -1},               // limiter off
      {40, -1, 40, -0.9f, "RL RR"},  // half the wheels down: half the rate
      {40, -1, 40, -0.85f, "RR"},    // three of four
      {40, -1, 40, -0.85f, "FL"},    // one steering wheel down is enough to assist
      {40, -1, 40, -1, "FL FR"},     // with both in the air there is no assist at all
  };
  for (const Row& r : rows) {
    car->Steer.DriftLimitAngle = r.limit;
    const char* sides[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) v.wheels[i]->Health = std::strstr(r.dead, sides[i]) ? 0.0f : 100.0f;
    Move(*car, Heading(r.driftAngle, 10));
    v.body->SetAngularVelocity({0, r.yaw, 0});
    car->FixedUpdateSteering();
    EXPECT_NEAR(v.body->AngularVelocity().y, r.after, 1e-4f) << r.driftAngle << " " << r.yaw << " " << r.dead;
  }
}

// --- on a floor -------------------------------------------------------------------------------------

TEST_F(CarDrive, FullThrottleStartsTheEngineShiftsUpAndGainsSpeed) {
  CarProbe* car = OnFloor();
  test::EventWatcher<int> gears(car->OnChangeGearAction);
  const float startZ = car->Owner().Position().z;
  control->acceleration = 1;
  ctx.Simulate(1);
  EXPECT_TRUE(car->EngineIsOn());
  EXPECT_EQ(car->CurrentGear(), 1);
  ctx.Simulate(9);
  ASSERT_GE(gears.Count(), 2u);
  EXPECT_EQ(std::get<0>(gears.calls[0]), 1);
  EXPECT_EQ(std::get<0>(gears.calls[1]), 2);
  EXPECT_GE(car->CurrentGear(), 2);
  EXPECT_GT(car->CurrentSpeed(), 20);
  EXPECT_EQ(car->VehicleDirection(), 1);
  EXPECT_GT(car->Owner().Position().z - startZ, 50);
  EXPECT_TRUE(car->VehicleIsGrounded());
}

TEST_F(CarDrive, DesignerFieldsCopyWithTheCar) {
  Zavrin::RegisterGameTypes();
  CarProbe* car = Floating();
  car->Engine.MaxMotorTorque = 321;
  car->Steer.ABS = 0.7f;
  car->StartEngineDellay = 1.5f;
  const engine::TypeInfo* type = engine::TypeRegistry::Global().Find("CarController");
  ASSERT_NE(type, nullptr);
  CarController copy;
  engine::TypeRegistry::CopyFields(*type, *car, copy, {});
  EXPECT_EQ(copy.Engine.MaxMotorTorque, 321);
  EXPECT_EQ(copy.Gearbox.GearsRatio, car->Gearbox.GearsRatio);
  EXPECT_EQ(copy.Steer.ABS, 0.7f);
  EXPECT_EQ(copy.StartEngineDellay, 1.5f);
  EXPECT_EQ(copy.Wheels.size(), 4u);  // the vehicle's own fields come along
  EXPECT_NE(engine::TypeRegistry::Global().Find("EngineConfig"), nullptr);
}

}  // namespace
