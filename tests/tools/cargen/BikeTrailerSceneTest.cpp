// The generated motorbike and trailer as the game loads them: the bike carries the pieces its
// controller animates and stands on its two wheels; the trailer stands level on its four with its
// leg just clear of the ground and the coupling point at the drawbar's head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/EngineTypes.h"
#include "foundation/GameTypes.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"

namespace {

using engine::Vector3;

class CargenBikeTrailer : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    test::AddFloor(ctx);
  }

  engine::SceneObject* Spawn(const std::string& path) {
    engine::Template* t = store.Load<engine::Template>(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? engine::Instantiate(*t, {0, 0.02f, 0}, engine::Quaternion::Identity()) : nullptr;
  }

  void ExpectNoErrors() {
    for (const engine::LogRecord& r : ctx.log.Records())
      EXPECT_NE(r.level, engine::LogLevel::Error) << r.message;
  }

  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
};

TEST_F(CargenBikeTrailer, MotorbikeHasItsMovingPiecesAndStandsOnTwoWheels) {
  engine::SceneObject* bike = Spawn("templates/Motorbike.json");
  ASSERT_NE(bike, nullptr);
  for (const char* path : {"Front Fork", "Handlebar", "Rear Fork Parent", "Rear Fork Parent/Rear Fork",
                           "Front Com Position", "Rear Com Position", "Frame", "Rider"})
    EXPECT_NE(bike->FindChild(path), nullptr) << path;
  std::vector<engine::WheelCollider*> wheels;
  bike->GetComponentsInChildren<engine::WheelCollider>(wheels);
  ASSERT_EQ(wheels.size(), 2u);
  // Radius 0.31 on 0.15 m of travel resting at half of it: the tops of the travel 0.385 m up,
  // 1.42 m apart.
  for (engine::WheelCollider* w : wheels) {
    EXPECT_FLOAT_EQ(w->radius, 0.31f);
    EXPECT_NEAR(w->Owner().LocalPosition().y, 0.385f, 1e-4f);
    EXPECT_NEAR(std::fabs(w->Owner().LocalPosition().z), 0.71f, 1e-4f);
  }
  // Nothing balances it yet, so only the first moment: both tyres take the weight at their radius.
  ctx.Simulate(0.4);
  ExpectNoErrors();
  for (engine::WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    Vector3 centre;
    engine::Quaternion rotation;
    w->GetWorldPose(centre, rotation);
    EXPECT_NEAR(centre.y, 0.31f, 0.02f);
  }
}

TEST_F(CargenBikeTrailer, TrailerStandsLevelOnFourWheels) {
  engine::SceneObject* trailer = Spawn("templates/Trailer.json");
  ASSERT_NE(trailer, nullptr);
  engine::SceneObject* connector = trailer->FindChild("Trailer Connector");
  engine::SceneObject* leg = trailer->FindChild("Support Leg");
  ASSERT_NE(connector, nullptr);
  ASSERT_NE(leg, nullptr);
  EXPECT_NEAR(connector->LocalPosition().z, 2.35f, 1e-4f);  // ahead of the 1.6 m half box
  EXPECT_NEAR(connector->LocalPosition().y, 0.45f, 1e-4f);
  std::vector<engine::WheelCollider*> wheels;
  trailer->GetComponentsInChildren<engine::WheelCollider>(wheels);
  ASSERT_EQ(wheels.size(), 4u);
  ctx.Simulate(3.0);
  ExpectNoErrors();
  auto* body = trailer->GetComponent<engine::RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
  EXPECT_GT(trailer->Up().y, 0.9995f);
  EXPECT_NEAR(trailer->Position().y, 0.0f, 0.015f);
  for (engine::WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded()) << w->Owner().Name();
    Vector3 centre;
    engine::Quaternion rotation;
    w->GetWorldPose(centre, rotation);
    EXPECT_NEAR(centre.y, 0.28f, 0.015f) << w->Owner().Name();
  }
  // The leg's foot (0.4 m below its mount, 0.47 m up) is clear of the ground by a few centimetres.
  const float foot = leg->Position().y - 0.4f;
  EXPECT_GT(foot, 0.02f);
  EXPECT_LT(foot, 0.15f);
}

}  // namespace
