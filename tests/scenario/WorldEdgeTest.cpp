// A car that goes over the world's edge comes back: on the free-roam map at the nearest start, on a
// floor without starts where it last stood; the reset key on a falling car does the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "support/SceneTestContext.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/VehicleController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

bool OnItsWheels(const Zavrin::VehicleController& car) {
  for (const auto& w : car.Wheels)
    if (!w->IsGrounded()) return false;
  return car.Owner().Up().y > 0.95f;
}

float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(WorldEdge, OnTheFreeRoamMapACarOffTheEdgeIsBackAtTheNearestStartWithinTwoSeconds) {
  test::ShippedContent shipped;
  ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
  test::SceneTestContext& ctx = shipped.ctx;
  engine::FileAssetStore& store = shipped.store;
  engine::Template* hatchback = store.Load<engine::Template>("templates/cars/Hatchback.json");
  ASSERT_NE(hatchback, nullptr);
  // Near the map's +x edge (x 400) in the hills, facing it.
  ctx.runtime.BeginConstruction();
  engine::SceneObject* o =
      engine::Instantiate(*hatchback, Vector3{385, 12, 30}, Quaternion::AngleAxis(90, Vector3::Up()));
  ctx.runtime.EndConstruction();
  ASSERT_NE(o, nullptr);
  auto* car = o->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  ctx.Simulate(3.0);
  ASSERT_TRUE(OnItsWheels(*car)) << "settled on the terrain before the push";
  // Pushed over the edge.
  car->RB()->SetVelocity(Vector3{15, 0, 0});
  int stepsPastTheEdge = -1;
  for (int step = 0; step < 500 && stepsPastTheEdge < 0; ++step) {
    ctx.Step();
    if (o->Position().x > 400) stepsPastTheEdge = 0;
  }
  ASSERT_EQ(stepsPastTheEdge, 0) << "the car went over the edge";
  std::vector<engine::SceneObject*> starts;
  ctx.Scene().FindObjectsWithTag("Respawn", starts);
  ASSERT_EQ(starts.size(), 4u);
  // The start nearest to where it went off: the right-most one, "Start 4" at x 6.
  const engine::SceneObject* nearest = ctx.Scene().Find("Start 4");
  ASSERT_NE(nearest, nullptr);
  bool back = false;
  for (; stepsPastTheEdge < 100 && !back; ++stepsPastTheEdge) {
    ctx.Step();
    back = Horizontal(o->Position(), nearest->Position()) < 0.5f;
  }
  EXPECT_TRUE(back) << "still at " << o->Position().x << ", " << o->Position().y << ", " << o->Position().z;
  EXPECT_LT(stepsPastTheEdge, 100) << "within two seconds";
  ctx.Simulate(2.0);
  EXPECT_TRUE(OnItsWheels(*car));
  EXPECT_LT(car->CurrentSpeed(), 0.5f);
  EXPECT_LT(Horizontal(o->Position(), nearest->Position()), 1.0f);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

// A 400 m floor (top at y 0, edge at x 200) and no starts anywhere.
class EdgeOfAFloor : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
    test::AddFloor(ctx);
    v = test::CreateWheeledVehicle(ctx, {185, 0.6f, 0}, Quaternion::AngleAxis(90, Vector3::Up()));
    ctx.Simulate(2.0);
    ASSERT_TRUE(OnItsWheels(*v.vehicle));
  }

  // Rolls it over the edge at 10 m/s; the steps until it left the floor.
  int RollOffTheEdge() {
    v.body->SetVelocity(Vector3{10, 0, 0});
    for (int step = 0; step < 300; ++step) {
      ctx.Step();
      if (v.root->Position().x > 201) return step;
    }
    return -1;
  }

  test::SceneTestContext ctx;
  test::WheeledVehicle v;
};

TEST_F(EdgeOfAFloor, WithoutStartsTheCarIsPutBackWhereItLastStoodWithinTwoSeconds) {
  ASSERT_GE(RollOffTheEdge(), 0);
  int steps = 0;
  while (steps < 100 && v.root->Position().x > 200) {
    ctx.Step();
    ++steps;
  }
  EXPECT_LT(steps, 100) << "back on the floor within two seconds; y " << v.root->Position().y;
  ctx.Simulate(2.0);
  EXPECT_TRUE(OnItsWheels(*v.vehicle));
  // Where it stood a moment before the edge, not at the edge itself.
  EXPECT_LT(v.root->Position().x, 199.0f);
  EXPECT_GT(v.root->Position().x, 180.0f);
  EXPECT_GT(v.root->Position().y, 0.0f);
  EXPECT_LT(v.vehicle->CurrentSpeed(), 0.5f);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(EdgeOfAFloor, TheResetKeyOnAFallingCarPutsItBackOnTheFloor) {
  ASSERT_GE(RollOffTheEdge(), 0);
  ctx.Simulate(0.3);  // in the air, still above the world's bottom
  ASSERT_GT(v.root->Position().y, v.vehicle->KillHeight());
  ASSERT_TRUE(v.vehicle->IsOffTheWorld());
  v.vehicle->ResetVehicle();
  EXPECT_LT(v.root->Position().x, 199.0f);
  ctx.Simulate(2.0);
  EXPECT_TRUE(OnItsWheels(*v.vehicle));
  EXPECT_LT(v.root->Position().x, 199.0f);

  // On the floor the reset lifts the car where it is, as before.
  const Vector3 standing = v.root->Position();
  EXPECT_FALSE(v.vehicle->IsOffTheWorld());
  v.vehicle->ResetVehicle();
  EXPECT_NEAR(v.root->Position().x, standing.x, 1e-3f);
  EXPECT_NEAR(v.root->Position().y, standing.y + 2, 1e-3f);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
