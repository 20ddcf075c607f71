// The generated cars as the game loads them: each template from the assets folder builds without an
// error, the car settles level on its four wheels with its origin on the ground, and its steering
// wheel sits in front of the driver on the left.
#include <gtest/gtest.h>

#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/EngineTypes.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace {

using engine::Vector3;

class CargenCarStands : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    test::AddGroundDetection(ctx);
    test::AddFloor(ctx);
  }

  test::SceneTestContext ctx;  // first: its log captures everything to the end
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
};

TEST_P(CargenCarStands, OnItsFourWheelsAtTheRightHeight) {
  const std::string path = std::string("templates/cars/") + GetParam() + ".json";
  engine::Template* t = store.Load<engine::Template>(path);
  ASSERT_NE(t, nullptr) << path;
  // Dropped from 5 cm so the tyres meet the floor the way they do on a spawn point.
  engine::SceneObject* o = engine::Instantiate(*t, {0, 0.05f, 0}, engine::Quaternion::Identity());
  ASSERT_NE(o, nullptr);
  auto* car = o->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->Wheels.size(), 4u);
  ASSERT_NE(car->FirstPersonCameraPos.Get(), nullptr);
  ctx.Simulate(3.0);
  for (const engine::LogRecord& r : ctx.log.Records())
    EXPECT_NE(r.level, engine::LogLevel::Error) << r.message;

  engine::RigidBody* body = car->RB();
  ASSERT_NE(body, nullptr);
  EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
  EXPECT_NEAR(o->Position().y, 0.0f, 0.015f) << "the origin is where the tyres touch";
  EXPECT_GT(o->Up().y, 0.9995f) << "level";
  // The centre of mass is the COM child's place.
  EXPECT_NEAR((body->CenterOfMass() - car->COM->LocalPosition()).Magnitude(), 0.0f, 1e-4f);
  for (const auto& ref : car->Wheels) {
    Zavrin::Wheel* w = ref.Get();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsGrounded()) << w->Owner().Name();
    Vector3 centre;
    engine::Quaternion rotation;
    w->WheelCollider()->GetWorldPose(centre, rotation);
    EXPECT_NEAR(centre.y, w->Radius(), 0.015f) << w->Owner().Name() << " rests on its radius";
    // The suspension is neither topped nor hanging: the wheel has travel both ways.
    EXPECT_GT(w->SuspensionPos, 0.2f) << w->Owner().Name();
    EXPECT_LT(w->SuspensionPos, 0.8f) << w->Owner().Name();
  }
  // The eye point is inside the cabin: above the belt, under the roof.
  const Vector3 eye = car->FirstPersonCameraPos->Position() - o->Position();
  EXPECT_GT(eye.y, 0.9f);
  EXPECT_LT(eye.y, car->Bounds().Max().y);
  // Left-hand drive: the steering wheel is the car's, in front of the driver's eyes, on the left (the
  // side the player gets out on).
  const engine::SceneObject* wheel = car->SteerWheel.Get();
  ASSERT_NE(wheel, nullptr);
  EXPECT_TRUE(wheel->IsSelfOrDescendantOf(*o));
  EXPECT_LT(wheel->LocalPosition().x, -0.2f);
  EXPECT_NEAR(wheel->LocalPosition().x, car->FirstPersonCameraPos->LocalPosition().x, 0.01f);
  EXPECT_GT(wheel->LocalPosition().z, car->FirstPersonCameraPos->LocalPosition().z);
}

INSTANTIATE_TEST_SUITE_P(Cars, CargenCarStands,
                         ::testing::Values("Hatchback", "Saloon", "Pickup", "Van", "HotHatch", "Coupe",
                                           "MuscleCar", "Supercar"));

}  // namespace
