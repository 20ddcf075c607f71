// The telemetry file: one line per physics step of the player's car (or the first car while none is
// the player's), every line as wide as the header, and the values are the car's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "support/VehicleFixture.h"
#include "tools/CarTelemetry.h"
#include "vehicles/CarController.h"

namespace {

// Runs scripted cars with a CarTelemetry writer registered as a runtime system, then reads its CSV
// file back and compares the cells with the cars. Split and ReadCsv turn the file into rows of
// text, and Column finds a cell by its header name, so the checks don't depend on column order.
// The tests that record open the file before adding the writer to the runtime, and remove and
// close it before reading.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
  // getline yields nothing after a final comma, so "a,b," would give two cells; the empty third is
  // added here to keep the width comparison with the header exact. An empty line gives no cells.
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(Split(line));
  return rows;
}

int Column(const std::vector<std::string>& header, const std::string& name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  // ADD_FAILURE marks the test failed but lets it run on, so an index must still be returned; 0 is
  // valid for a row with at least one cell.
  ADD_FAILURE() << "no column " << name;
  return 0;
}

class CarTelemetryTest : public ::testing::Test {
 protected:
  Zavrin::CarController* AddCar(float x) {
    auto v = test::CreateWheeledVehicle<Zavrin::CarController>(
        ctx, {x, test::kTestVehicleRideHeight, 0}, engine::Quaternion::Identity(),
        [&](Zavrin::CarController& car) {
          car.Gearbox.GearsRatio = {3, 2, 1.5f, 1.2f, 1};
          car.Gearbox.MainRatio = 4;
          car.Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 10, 1);
          // Controls are stored in the order of the AddCar calls, so controls[1] drives the second
          // car added.
          controls.push_back(car.Owner().AddComponent<test::ScriptedCarControl>());
        });
    return static_cast<Zavrin::CarController*>(v.vehicle);
  }
  std::string Path(const char* name) { return (std::filesystem::path(::testing::TempDir()) / name).string(); }

  test::SceneTestContext ctx;
  std::vector<test::ScriptedCarControl*> controls;
};

TEST_F(CarTelemetryTest, WritesTheFollowedCarEveryStep) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  AddCar(-5);
  Zavrin::CarController* player = AddCar(5);
  player->IsPlayerVehicle = true;
  controls[1]->acceleration = 1;
  controls[1]->horizontal = 0.25f;

  Zavrin::CarTelemetry telemetry(ctx.runtime);
  std::string error;
  const std::string path = Path("telemetry.csv");
  // This step runs before the writer is attached, so it has no line in the file.
  ctx.Step(1);
  ASSERT_TRUE(telemetry.Open(path, error)) << error;
  ctx.runtime.AddSystem(&telemetry);
  ctx.Simulate(3);
  ctx.runtime.RemoveSystem(&telemetry);
  telemetry.Close();

  const auto rows = ReadCsv(path);
  ASSERT_EQ(rows.size(), 151u);  // the header and 3 s at 50 steps a second
  EXPECT_EQ(rows[0], Split(Zavrin::CarTelemetry::Header()));
  // Stops at the first row of the wrong width, because the checks below index rows by the header's
  // columns.
  for (size_t i = 1; i < rows.size(); ++i) ASSERT_EQ(rows[i].size(), rows[0].size()) << "line " << i;
  const auto& header = rows[0];
  const auto& last = rows.back();
  // The player's car, not the first one: it started at x = 5 and drove off under full throttle.
  EXPECT_GT(std::stof(last[Column(header, "x")]), 3.0f);
  EXPECT_GT(std::stof(last[Column(header, "z")]), 1.0f);
  EXPECT_FLOAT_EQ(std::stof(last[Column(header, "throttle")]), 1.0f);
  EXPECT_FLOAT_EQ(std::stof(last[Column(header, "steer")]), 0.25f);
  // No step runs after the last line is written, so the live car still holds the values that line
  // should show.
  EXPECT_NEAR(std::stof(last[Column(header, "speed")]), player->SpeedInHour(), 0.01f);
  // Row 50 is one second into the recording and the last row three seconds, so the car must still
  // be gaining speed.
  EXPECT_GT(std::stof(last[Column(header, "speed")]), std::stof(rows[50][Column(header, "speed")]));
  EXPECT_EQ(std::stoi(last[Column(header, "gear")]), player->CurrentGear());
  EXPECT_NEAR(std::stod(last[Column(header, "time")]) - std::stod(rows[1][Column(header, "time")]), 2.98,
              1e-6);
  EXPECT_NE(last[Column(header, "w0_surface")], "Air");
}

TEST_F(CarTelemetryTest, FollowsTheNextCarTheMomentThePlayerTakesIt) {
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  Zavrin::CarController* first = AddCar(-5);
  Zavrin::CarController* second = AddCar(5);
  first->IsPlayerVehicle = true;
  Zavrin::CarTelemetry telemetry(ctx.runtime);
  std::string error;
  const std::string path = Path("switch.csv");
  ctx.Step(1);
  ASSERT_TRUE(telemetry.Open(path, error)) << error;
  ctx.runtime.AddSystem(&telemetry);
  ctx.Step(10);
  // Both flags change between two steps, so no step sees two player cars or none.
  first->IsPlayerVehicle = false;  // what the game controller does on "next car"
  second->IsPlayerVehicle = true;
  ctx.Step(2);
  ctx.runtime.RemoveSystem(&telemetry);
  telemetry.Close();
  const auto rows = ReadCsv(path);
  // The header, ten steps before the switch and two after it.
  ASSERT_EQ(rows.size(), 13u);
  const int x = Column(rows[0], "x");
  // The cars start at x = -5 and x = 5, so the sign of x tells which one a line describes. Row 10
  // is the last step before the switch and row 11 the first after it.
  EXPECT_LT(std::stof(rows[10][x]), 0.0f) << "the first car, before the switch";
  EXPECT_GT(std::stof(rows[11][x]), 0.0f) << "the second car from the first step after it";
}

// A writer added before the scene has physics (so before the physics world in the runtime's list)
// still writes each step's outcome: every line is where the car is once its step is over.
TEST_F(CarTelemetryTest, EachLineIsTheStateAfterItsStepWhateverTheOrderOfSystems) {
  Zavrin::CarTelemetry telemetry(ctx.runtime);
  std::string error;
  const std::string path = Path("early.csv");
  ASSERT_TRUE(telemetry.Open(path, error)) << error;
  ctx.runtime.AddSystem(&telemetry);
  test::AddGameSettings(ctx);
  test::AddGroundDetection(ctx);
  test::AddFloor(ctx);
  Zavrin::CarController* car = AddCar(0);
  controls[0]->acceleration = 1;
  std::vector<engine::Vector3> after;
  std::vector<float> speeds;
  for (int i = 0; i < 100; ++i) {
    ctx.Step(1);
    // Sampled once the step has returned; after[i] belongs to rows[i + 1], as row 0 is the header.
    after.push_back(car->Owner().Position());
    speeds.push_back(car->SpeedInHour());
  }
  ctx.runtime.RemoveSystem(&telemetry);
  telemetry.Close();

  const auto rows = ReadCsv(path);
  ASSERT_EQ(rows.size(), after.size() + 1);
  const int z = Column(rows[0], "z"), y = Column(rows[0], "y"), speed = Column(rows[0], "speed");
  // Guards the comparison below: with a car standing still, lines one step late would pass too.
  // Moving over 0.01 in a step is far more than the 0.0006 tolerance.
  ASSERT_GT(after.back().z - after[after.size() - 2].z, 0.01f) << "the car moves from step to step";
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i + 1);
    // The tolerance leaves room for text rounded to three decimals, which is off by at most
    // 0.0005.
    EXPECT_NEAR(std::stof(rows[i + 1][y]), after[i].y, 0.0006f);
    EXPECT_NEAR(std::stof(rows[i + 1][z]), after[i].z, 0.0006f);
    EXPECT_NEAR(std::stof(rows[i + 1][speed]), speeds[i], 0.0006f);
  }
}

TEST_F(CarTelemetryTest, AnUnwritablePathIsAnErrorNotACrash) {
  Zavrin::CarTelemetry telemetry(ctx.runtime);
  std::string error;
  EXPECT_FALSE(telemetry.Open(Path("no-such-folder/telemetry.csv"), error));
  // The message has to contain the path that failed, not just report a failure.
  EXPECT_NE(error.find("no-such-folder"), std::string::npos);
  // Called directly, since this writer is never added to the runtime.
  telemetry.AfterPhysicsStep(0.02f);  // closed: writes nothing, does not crash
  EXPECT_EQ(telemetry.Rows(), 0);
}

}  // namespace
