// The generated motorbike and box trailer as the game loads them from assets/: the pieces the bike's
// code animates are there under the names it looks for, the bike lands on both wheels with its body
// clear of the ground, and the parked trailer stands level on its four wheels and its support leg.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/EngineTypes.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"

namespace {

using engine::Vector3;

class BikegenScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    test::AddFloor(ctx);
    // What every vehicle's wheels read: the surfaces and the settings.
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
  }

  // Spawned a little above the ground, with the centre of mass where its COM object says, the way the
  // vehicle code sets it up.
  engine::SceneObject* Spawn(const std::string& path, float height) {
    engine::Template* t = store.Load<engine::Template>(path);
    EXPECT_NE(t, nullptr) << path;
    if (!t) return nullptr;
    engine::SceneObject* o = engine::Instantiate(*t, {0, height, 0}, engine::Quaternion::Identity());
    engine::SceneObject* com = o ? o->FindChild("COM") : nullptr;
    EXPECT_NE(com, nullptr);
    if (com) o->GetComponent<engine::RigidBody>()->SetCenterOfMass(com->LocalPosition());
    return o;
  }

  void ExpectNoErrors() {
    for (const engine::LogRecord& r : ctx.log.Records())
      EXPECT_NE(r.level, engine::LogLevel::Error) << r.message;
  }

  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
};

TEST_F(BikegenScene, MotorbikeLandsOnBothWheelsWithItsMovingPiecesInPlace) {
  engine::SceneObject* bike = Spawn("templates/bikes/Motorbike.json", 0.05f);
  ASSERT_NE(bike, nullptr);
  for (const char* path :
       {"COM", "FrontFork", "FrontFork/Headlight", "Handlebar", "RearForkParent", "RearForkParent/RearFork",
        "FrontComPosition", "RearComPosition", "Frame", "Rider", "TailLight"})
    EXPECT_NE(bike->FindChild(path), nullptr) << path;
  // The swing arm's pivot carries no turn of its own: the bike's code aims the arm from there.
  EXPECT_LT(engine::Quaternion::Angle(bike->FindChild("RearForkParent")->LocalRotation(),
                                      engine::Quaternion::Identity()),
            1e-3f);
  std::vector<engine::WheelCollider*> wheels;
  bike->GetComponentsInChildren<engine::WheelCollider>(wheels);
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[0]->Owner().Name(), "Wheel Front");  // front first
  EXPECT_GT(wheels[0]->Owner().LocalPosition().z, 0.0f);

  // Nothing balances it yet: right after landing both tyres carry it at their radius (0.31 m).
  ctx.Simulate(0.3);
  ExpectNoErrors();
  for (engine::WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded()) << w->Owner().Name();
    Vector3 centre;
    engine::Quaternion rotation;
    w->GetWorldPose(centre, rotation);
    EXPECT_NEAR(centre.y, 0.31f, 0.03f) << w->Owner().Name();
  }
  EXPECT_GT(bike->Up().y, 0.99f);
  // The fork legs end 0.68 m down the steering axis and the swing arm 0.58 m back and 0.11 m down
  // from its pivot: both where the physics holds the wheels.
  Vector3 front, rear;
  engine::Quaternion rotation;
  wheels[0]->GetWorldPose(front, rotation);
  wheels[1]->GetWorldPose(rear, rotation);
  EXPECT_LT((bike->FindChild("FrontFork")->TransformPoint({0, -0.68f, 0}) - front).Magnitude(), 0.02f);
  EXPECT_LT(
      (bike->FindChild("RearForkParent/RearFork")->TransformPoint({0, -0.11f, -0.58f}) - rear).Magnitude(),
      0.02f);
  // The engine box's underside (0.2 m up in the bike) stays off the ground on its springs.
  EXPECT_GT(bike->Position().y, -0.12f);
}

TEST_F(BikegenScene, ParkedTrailerStandsLevelOnItsWheelsAndLeg) {
  engine::SceneObject* trailer = Spawn("templates/trailers/BoxTrailer.json", 0.03f);
  ASSERT_NE(trailer, nullptr);
  engine::SceneObject* coupling = trailer->FindChild("TrailerConnectorPosition");
  engine::SceneObject* leg = trailer->FindChild("TrailerSupportObject");
  ASSERT_NE(coupling, nullptr);
  ASSERT_NE(leg, nullptr);
  // Both are direct children: the coupling code reads their local positions.
  EXPECT_EQ(coupling->Parent(), trailer);
  EXPECT_EQ(leg->Parent(), trailer);
  // 1.3 m (half the box) plus the 1.3 m drawbar ahead of the middle, 0.45 m up.
  EXPECT_NEAR(coupling->LocalPosition().z, 2.6f, 1e-4f);
  EXPECT_NEAR(coupling->LocalPosition().y, 0.45f, 1e-4f);
  std::vector<engine::WheelCollider*> wheels;
  trailer->GetComponentsInChildren<engine::WheelCollider>(wheels);
  ASSERT_EQ(wheels.size(), 4u);

  ctx.Simulate(3.0);
  ExpectNoErrors();
  auto* body = trailer->GetComponent<engine::RigidBody>();
  EXPECT_LT(body->Velocity().Magnitude(), 0.02f);
  EXPECT_GT(trailer->Up().y, 0.9995f);  // within 1.8 degrees of level
  for (engine::WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded()) << w->Owner().Name();
    Vector3 centre;
    engine::Quaternion rotation;
    w->GetWorldPose(centre, rotation);
    EXPECT_NEAR(centre.y, 0.27f, 0.015f) << w->Owner().Name();
  }
  // The leg's foot plate (its collider) stands on the ground: its underside within 1.5 cm of it.
  auto* foot = leg->GetComponent<engine::BoxCollider>();
  ASSERT_NE(foot, nullptr);
  const float underside = leg->TransformPoint(foot->center - Vector3{0, 0.5f * foot->size.y, 0}).y;
  EXPECT_NEAR(underside, 0.0f, 0.015f);
}

}  // namespace
