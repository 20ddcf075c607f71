// The free-roam map's lift (8 x 12 m, 4 m up and back every 12 s) with a car parked under it while it
// is up: coming down it stops above the car instead of pressing it into the ground, and goes on once
// the car has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/MovingPlatform.h"
#include "support/SceneTestContext.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

TEST(FreeRoamLift, ComingDownItNeverPressesACarIntoTheGroundAndGoesOnWhenTheCarHasGone) {
  test::ShippedContent shipped;
  ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
  test::SceneTestContext& ctx = shipped.ctx;
  engine::FileAssetStore& store = shipped.store;
  engine::SceneObject* lift = ctx.Scene().Find("Moving Platform");
  ASSERT_NE(lift, nullptr);
  ASSERT_NE(lift->GetComponent<Zavrin::MovingPlatform>(), nullptr);
  const engine::Collider* liftShape = lift->GetComponent<engine::Collider>();
  ASSERT_NE(liftShape, nullptr);
  const float liftStartY = lift->Position().y;

  ctx.Simulate(4.5);  // the lift is 3.4 m up and rising
  ASSERT_GT(lift->Position().y - liftStartY, 3.0f);
  engine::Template* hatchback = store.Load<engine::Template>("templates/cars/Hatchback.json");
  ASSERT_NE(hatchback, nullptr);
  ctx.runtime.BeginConstruction();
  engine::SceneObject* o = engine::Instantiate(*hatchback, Vector3{-40, 0.1f, -40}, Quaternion::Identity());
  ctx.runtime.EndConstruction();
  ASSERT_NE(o, nullptr);
  auto* car = o->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  ctx.Simulate(1.0);
  const float parkedY = o->Position().y;
  const float carTop = parkedY + car->Bounds().center.y + car->Bounds().extents.y;

  // Through the rest of the cycle and one more: the lift comes down onto the car and must wait.
  float lowestCar = parkedY, lowestLiftBottom = 1e9f;
  for (int step = 0; step < 900; ++step) {
    ctx.Step();
    lowestCar = std::min(lowestCar, o->Position().y);
    const engine::Bounds b = liftShape->GetBounds();
    lowestLiftBottom = std::min(lowestLiftBottom, b.center.y - b.extents.y);
  }
  EXPECT_GT(lowestCar, parkedY - 0.05f) << "pressed into the ground";
  EXPECT_GT(lowestLiftBottom, carTop - 0.1f) << "came down into the car";
  EXPECT_GT(o->Up().y, 0.95f);
  for (const auto& w : car->Wheels) EXPECT_TRUE(w->IsGrounded()) << w->Owner().Name();

  // The car is taken away: the lift goes back down to where it started.
  car->RB()->SetPosition(Vector3{-40, 0.1f, 0});
  float lowestLift = lift->Position().y;
  for (int step = 0; step < 600; ++step) {
    ctx.Step();
    lowestLift = std::min(lowestLift, lift->Position().y);
  }
  EXPECT_NEAR(lowestLift, liftStartY, 0.01f);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
