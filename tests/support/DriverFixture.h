#pragma once
// A small world for the computer drivers: the settings (detection boxes on layer 9), a ground
// detection, a floor on request, straight or bent paths built in one batch, driver configs as
// in-memory assets, and the reference car with a driver of any kind on it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/DriftAIConfigAsset.h"
#include "ai/PursuitAIConfigAsset.h"
#include "ai/RaceAIConfigAsset.h"
#include "engine/core/Mathf.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace test {

struct PathPoint {
  engine::Vector3 at;
  float speedLimit = 30;
  float left = 3, right = 3;
};

class DriverWorld : public ::testing::Test {
 protected:
  DriverWorld() {
    AddGameSettings(ctx);
    AddGroundDetection(ctx);
  }

  Zavrin::AIPath* MakePath(const std::vector<PathPoint>& points, bool looped) {
    ctx.runtime.BeginConstruction();
    Zavrin::AIPath* path = ctx.Add<Zavrin::AIPath>("Path");
    path->LoopedPath = looped;
    for (const PathPoint& p : points) {
      engine::SceneObject* o = ctx.Create("Waypoint", &path->Owner());
      o->SetPosition(p.at);
      Zavrin::WaypointData data;
      data.Point = o;
      data.SpeedLimit = p.speedLimit;
      data.OvertakeZoneLeft = p.left;
      data.OvertakeZoneRight = p.right;
      path->Waypoints.push_back(data);
    }
    ctx.runtime.EndConstruction();
    return path;
  }
  // Waypoints every `spacing` metres from `from` along a horizontal heading (degrees, 0 along +z).
  Zavrin::AIPath* StraightPath(const engine::Vector3& from, float heading, int count, float spacing = 10,
                               float speedLimit = 30, bool looped = false) {
    const float a = heading * engine::Mathf::Deg2Rad;
    const engine::Vector3 dir{std::sin(a), 0, std::cos(a)};
    std::vector<PathPoint> points;
    for (int i = 0; i < count; ++i)
      points.push_back({from + dir * (spacing * static_cast<float>(i)), speedLimit});
    return MakePath(points, looped);
  }

  template <typename T>
  T* Config(const std::string& name) {
    return ctx.assets.Add(name, std::make_unique<T>());
  }

  // The reference car at `position` facing `heading`, with a driver of type D on it set up by
  // `configure` before the car is created. A floating car hangs without gravity: nothing moves it but
  // the test.
  template <typename D>
  D* AddDriver(const engine::Vector3& position, float heading, const std::function<void(D&)>& configure,
               bool floating, WheeledVehicle* out = nullptr) {
    D* driver = nullptr;
    WheeledVehicle v = CreateWheeledVehicle<Zavrin::CarController>(
        ctx, position, engine::Quaternion::Euler(0, heading, 0), [&](Zavrin::CarController& car) {
          // Five gears and a flat torque curve, as in the car's own tests.
          car.Gearbox.GearsRatio = {3, 2, 1.5f, 1.2f, 1};
          car.Gearbox.MainRatio = 4;
          car.Gearbox.ReversGearRatio = 3;
          car.Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 10, 1);
          driver = car.Owner().AddComponent<D>();
          if (configure) configure(*driver);
        });
    if (floating) v.body->useGravity = false;
    if (out) *out = v;
    return driver;
  }

  // Gives a car a velocity and lets its base step see it (speed and drift angle), twice so the
  // previous drift angle matches.
  static void Move(Zavrin::CarController& car, const engine::Vector3& velocity) {
    car.RB()->SetVelocity(velocity);
    car.VehicleController::PerPhysicsStep();
    car.VehicleController::PerPhysicsStep();
  }
  // A horizontal velocity `degrees` to the right of +z.
  static engine::Vector3 Heading(float degrees, float speed) {
    const float a = degrees * engine::Mathf::Deg2Rad;
    return engine::Vector3{std::sin(a), 0, std::cos(a)} * speed;
  }

  SceneTestContext ctx;
};

}  // namespace test
