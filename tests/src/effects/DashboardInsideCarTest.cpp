// The interior dashboard: needles between their angles by speed and revs, frozen once broken,
// back to rest when switched off, and a dashboard outside any car removed with an error.
#include <gtest/gtest.h>

#include <vector>

#include "bootstrap/GameTypes.h"
#include "effects/DashboardInsideCar.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;
using Zavrin::DashboardInsideCar;

// The car with its revs open to the test; its own step is off, the test runs the base step.
class RevCar : public Zavrin::CarController {
 public:
  void SetRpm(float rpm) { engineRPM_ = rpm; }
};

class DashboardNeedles : public ::testing::Test {
 protected:
  DashboardNeedles() {
    Zavrin::RegisterGameTypes();
    test::AddGameSettings(ctx);
    ctx.runtime.BeginConstruction();
    v = test::CreateWheeledVehicle<RevCar>(ctx, {0, 50, 0}, engine::Quaternion::Identity(),
                                           [](RevCar& c) { c.Engine.MaxRPM = 8000; });
    car = static_cast<RevCar*>(v.vehicle);
    dash = ctx.Add<DashboardInsideCar>("dashboard", v.root);
    speed = ctx.Create("speed needle", &dash->Owner());
    revs = ctx.Create("rev needle", &dash->Owner());
    dash->SpeedArrow = speed;
    dash->RPMArrow = revs;
    dash->MaxSpeed = 60;  // m/s at the end of the dial
    ctx.runtime.EndConstruction();
    v.body->useGravity = false;
    car->SetEnabled(false);
  }
  void Drive(float metresPerSecond, float rpm) {
    v.body->SetVelocity({0, 0, metresPerSecond});
    car->VehicleController::PerPhysicsStep();
    car->SetRpm(rpm);
    ctx.runtime.Frame(0);  // a frame without a physics step
  }
  static float Angle(const engine::SceneObject* needle) {
    const Vector3 e = needle->LocalEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.y, 0, 1e-3f);
    return e.z;
  }

  test::SceneTestContext ctx;
  test::WheeledVehicle v;
  RevCar* car = nullptr;
  DashboardInsideCar* dash = nullptr;
  engine::SceneObject* speed = nullptr;
  engine::SceneObject* revs = nullptr;
};

TEST_F(DashboardNeedles, NeedlesSweepBetweenTheirAnglesAndStopAtTheEnds) {
  const DashboardInsideCar fresh;
  EXPECT_FLOAT_EQ(fresh.MaxSpeed, 280);
  EXPECT_FLOAT_EQ(fresh.MinSpeedAngle, 30);
  EXPECT_FLOAT_EQ(fresh.MaxSpeedAngle, 240);
  EXPECT_FLOAT_EQ(fresh.MinRPMAngle, 30);
  EXPECT_FLOAT_EQ(fresh.MaxRPMAngle, 240);
  ctx.Step();
  EXPECT_EQ(dash->Car(), car);
  struct Row {
    float speed, rpm;
    float speedAngle, rpmAngle;
  };
  const std::vector<Row> rows = {
      {0, 0, 30, 30},        // at rest
      {30, 4000, 135, 135},  // half way on both dials
      {15, 2000, 82.5f, 82.5f},
      {90, 9000, 240, 240},  // past the end: pinned
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.speed);
    Drive(row.speed, row.rpm);
    EXPECT_NEAR(Angle(speed), row.speedAngle, 1e-3f);
    EXPECT_NEAR(Angle(revs), row.rpmAngle, 1e-3f);
  }
  dash->MaxSpeed = 0;  // no dial: the needle rests
  Drive(30, 0);
  EXPECT_NEAR(Angle(speed), 30, 1e-3f);
}

TEST_F(DashboardNeedles, ABrokenDashboardFreezesAndSwitchingOffRestsTheNeedles) {
  ctx.Step();
  Drive(30, 4000);
  dash->Kill();
  Drive(60, 8000);
  EXPECT_NEAR(Angle(speed), 135, 1e-3f);  // where it was when it broke
  EXPECT_NEAR(Angle(revs), 135, 1e-3f);
  dash->SetEnabled(false);
  EXPECT_NEAR(Angle(speed), 30, 1e-3f);
  EXPECT_NEAR(Angle(revs), 30, 1e-3f);
}

TEST(DashboardOutsideACar, IsRemovedWithAnError) {
  Zavrin::RegisterGameTypes();
  test::SceneTestContext ctx;
  ctx.runtime.BeginConstruction();
  auto* dash = ctx.Add<DashboardInsideCar>("dashboard");
  ctx.runtime.EndConstruction();
  const engine::Ref<engine::SceneObject> object(&dash->Owner());
  ctx.Step();
  EXPECT_TRUE(ctx.log.Contains("Car in parent not found"));
  EXPECT_EQ(object.Get(), nullptr);
  ctx.Step();
}

}  // namespace
