// Loose surfaces hold a rolling car back: on the car test ground's 400 m lanes the test car coasts
// from 80 km/h with nothing pressed, once per surface, and the distance to a stop is compared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "ground/GroundDetection.h"
#include "scenario/CarTestGround.h"

namespace {

using engine::Vector3;

constexpr float kStartSpeed = 80 / 3.6f;  // m/s
constexpr float kStartZ = -190;           // lanes run from z -200 to 200
constexpr float kLaneEnd = 200;
constexpr float kStopped = 0.5f;  // m/s

struct Coast {
  float distance = 0;  // metres from the start to where the car came to rest (or the run ended)
  float seconds = 0;
  bool stopped = false;
  float speedAtLaneEnd = -1;  // m/s when it passed the lane's far end; -1 when it stopped before
  float speedAfter5s = 0;     // m/s
};

// The test car at the lane's start, set rolling at 80 km/h with its wheels turning along, then left
// to coast until it stops or `seconds` are up. `alter` changes the scene's surfaces first.
Coast CoastOn(float laneX, float seconds, const std::function<void(Zavrin::GroundDetection&)>& alter = {}) {
  test::TestGround ground;
  EXPECT_TRUE(ground.loaded);
  ground.RemoveStartCar();
  test::ScriptedCarControl* driver = nullptr;
  Zavrin::CarController* car = ground.AddCar({laneX, 0, kStartZ}, &driver);
  EXPECT_NE(car, nullptr);
  if (!car) return {};
  if (alter) alter(*Zavrin::GroundDetection::Instance());
  ground.ctx.Simulate(1.0);  // settle on the springs
  engine::RigidBody* body = car->RB();
  body->SetVelocity(Vector3{0, 0, kStartSpeed});
  const float startZ = car->Owner().Position().z;
  Coast out;
  const int steps = static_cast<int>(seconds / 0.02f);
  for (int step = 1; step <= steps; ++step) {
    ground.ctx.Step();
    out.seconds = 0.02f * static_cast<float>(step);
    const float speed = body->Velocity().Magnitude();
    if (step == 250) out.speedAfter5s = speed;
    if (out.speedAtLaneEnd < 0 && car->Owner().Position().z > kLaneEnd) out.speedAtLaneEnd = speed;
    if (speed < kStopped) {
      out.stopped = true;
      break;
    }
  }
  out.distance = car->Owner().Position().z - startZ;
  EXPECT_LT(std::fabs(car->Owner().Position().x - laneX), 20.0f) << "the car left its lane";
  EXPECT_EQ(ground.ctx.log.ErrorCount(), 0);
  return out;
}

TEST(RollingResistance, CoastingFrom80OnLooseSurfacesStopsFarShorterThanOnAsphalt) {
  // Asphalt holds back little: the car is still rolling briskly at the far end of the 390 m lane.
  const Coast asphalt = CoastOn(0, 60);
  std::printf("coasting from 80 km/h on asphalt: %.0f km/h left at the lane's end, 390 m on\n",
              asphalt.speedAtLaneEnd * 3.6f);
  EXPECT_GT(asphalt.speedAtLaneEnd, 30 / 3.6f);
  struct Case {
    const char* surface;
    float laneX;
    float longest;  // metres: well inside the lane, where asphalt has hardly slowed the car
  };
  const std::vector<Case> cases = {
      // v^2 / (2 g c) with c = 0.2 and 0.12: 126 m and 210 m, a little more while it builds up.
      {"sand", 40, 150},
      {"gravel", -40, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    const Coast loose = CoastOn(c.laneX, 60);
    std::printf("coasting from 80 km/h on %s: stops after %.1f m in %.1f s\n", c.surface, loose.distance,
                loose.seconds);
    EXPECT_TRUE(loose.stopped);
    EXPECT_LT(loose.speedAtLaneEnd, 0) << "stopped inside the lane";
    EXPECT_GT(loose.distance, 30.0f) << "a car rolls on, it is not braked to a halt";
    EXPECT_LT(loose.distance, c.longest);
  }
}

TEST(RollingResistance, ASurfaceWithoutAValueHoldsNothingBack) {
  // The sand lane with its value taken away keeps the speed as well as a surface that holds nothing
  // back: the asphalt lane with its own value taken away too (grip differs, rolling does not).
  auto none = [](Zavrin::GroundDetection& detection) {
    for (Zavrin::GroundConfig& config : detection.Configs) config.RollingResistance = 0;
  };
  const Coast sand = CoastOn(40, 5, none);
  const Coast asphalt = CoastOn(0, 5, none);
  const Coast sandWithValue = CoastOn(40, 5);
  EXPECT_NEAR(sand.speedAfter5s, asphalt.speedAfter5s, 0.5f);
  EXPECT_GT(sand.speedAfter5s, sandWithValue.speedAfter5s + 8.0f);
  // A record made without the field starts at none.
  EXPECT_EQ(Zavrin::GroundConfig{}.RollingResistance, 0.0f);
}

}  // namespace
