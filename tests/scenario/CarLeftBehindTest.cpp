// The next-car key at 100 km/h on the car test ground: the car left behind brakes to a stop and
// stays there, where before it coasted on for hundreds of metres.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/physics/RigidBody.h"
#include "game/GameController.h"
#include "scenario/CarTestGround.h"

namespace {

using engine::Vector3;

TEST(CarLeftBehind, SwitchingCarsAt100LeavesTheOldCarBrakingToAStop) {
  test::TestGround ground;
  ASSERT_TRUE(ground.loaded);
  ground.RemoveStartCar();
  test::ScriptedCarControl* driver = nullptr;
  test::ScriptedCarControl* unused = nullptr;
  Zavrin::CarController* fast = ground.AddCar({10, 0, -190}, &driver);
  Zavrin::CarController* next = ground.AddCar({-10, 0, -190}, &unused);
  ASSERT_NE(fast, nullptr);
  ASSERT_NE(next, nullptr);
  ground.ctx.runtime.BeginConstruction();
  auto* game = ground.ctx.Add<Zavrin::GameController>("GameController");
  game->AllCars = {fast, next};
  ground.ctx.runtime.EndConstruction();
  ground.ctx.Simulate(1.0);
  ASSERT_EQ(game->PlayerCar1(), fast);

  // Away in gear (the script at the wheel for the player, whose input has no keys here), then at
  // 100 km/h down the asphalt lane.
  Zavrin::ICarControl* player = fast->CarControl();
  fast->SetCarControl(driver);
  driver->acceleration = 1;
  ground.ctx.Simulate(3.0);
  ASSERT_GT(fast->CurrentGear(), 0);
  fast->SetCarControl(player);
  fast->RB()->SetVelocity(Vector3{0, 0, 100 / 3.6f});
  ground.ctx.Step();
  const float leftAt = fast->Owner().Position().z;
  game->SetNextCar();
  ASSERT_EQ(game->PlayerCar1(), next);

  int steps = 0;
  for (; steps < 500 && fast->CurrentSpeed() > 0.3f; ++steps) ground.ctx.Step();
  const float distance = fast->Owner().Position().z - leftAt;
  std::printf("left at 100 km/h: at rest after %.1f s and %.1f m\n", steps * 0.02f, distance);
  // Half a second for the engine to start again, the brakes building up, then about 0.5 g: a firm
  // stop, not a lock-up (75 m in 5.6 s); coasting it ran on for hundreds of metres.
  EXPECT_LT(distance, 90.0f);
  EXPECT_LT(steps, 350);
  EXPECT_LT(std::fabs(fast->Owner().Position().x - 10), 3.0f) << "straight, on its lane";
  ground.ctx.Simulate(3.0);
  EXPECT_LT(fast->CurrentSpeed(), 0.3f) << "it stays where it stopped";
  EXPECT_GE(fast->CurrentGear(), 0) << "not backing away in reverse";
  EXPECT_TRUE(fast->EngineIsOn());
  EXPECT_GT(fast->Owner().Up().y, 0.95f);
}

}  // namespace
