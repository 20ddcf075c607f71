// The shipped cars' spoilers: the one car with a wing (the hot hatch) carries its downforce and air
// resistance there instead of the rigid body's linear drag; the others keep the drag.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Template.h"
#include "engine/physics/RigidBody.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/AerodynamicForce.h"
#include "vehicles/CarController.h"

namespace {

TEST(ShippedSpoilers, TheWingPressesTheHotHatchDownAndHoldsItBackAsItsDragDid) {
  test::ShippedContent shipped;
  test::SceneTestContext& ctx = shipped.ctx;
  test::AddFloor(ctx);
  test::AddGroundDetection(ctx);
  struct Row {
    const char* car;
    bool wing;
  } rows[] = {{"HotHatch", true}, {"Hatchback", false}, {"Supercar", false}};
  float x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.car);
    auto* t = shipped.store.Load<engine::Template>(std::string("templates/cars/") + r.car + ".json");
    ASSERT_NE(t, nullptr);
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o = engine::Instantiate(*t, {x += 10, 0.05f, 0}, engine::Quaternion::Identity());
    ctx.runtime.EndConstruction();
    auto* wing = o->GetComponentInChildren<Zavrin::AerodynamicForce>();
    auto* body = o->GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    if (!r.wing) {
      EXPECT_EQ(wing, nullptr);
      EXPECT_GT(body->drag, 0);
      continue;
    }
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(body->drag, 0);
    // At 50 m/s: what the drag of 0.007 took off a 1,320 kg car, and some downforce, behind the
    // rear axle and above the roof line's end.
    body->SetVelocity({0, 0, 50});
    ctx.Step(2);
    const engine::Vector3 f = wing->CurrentForce() * (50 / wing->Vehicle()->CurrentSpeed());
    EXPECT_NEAR(f.z, -body->mass * 0.007f * 50, 20);
    EXPECT_LT(f.y, -500);
    EXPECT_LT(wing->Owner().LocalPosition().z, -1);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
