// Bodies under gravity, at rest, carried by a kinematic platform, and made of child colliders.
#include <algorithm>

#include "PhysicsTestContext.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

using PhysicsBodies = PhysicsTestContext;

TEST_F(PhysicsBodies, FallsFreelyUnderGravity) {
  engine::SceneObject* box = CreateBox({0, 100, 0});
  Simulate(1.0f);
  // Half g t^2 = 4.905 m; the fixed-step integration lands within a few centimetres of it.
  EXPECT_NEAR(box->Position().y, 100.0f - 4.905f, 0.15f);
  EXPECT_NEAR(Body(box)->Velocity().y, -9.81f, 0.01f);
  EXPECT_NEAR(box->Position().x, 0.0f, 1e-4f);
}

TEST_F(PhysicsBodies, BoxSettlesOnTheFloorAndStaysStill) {
  CreateFloor(0.0f);
  engine::SceneObject* box = CreateBox({0, 1.5f, 0});
  Simulate(3.0f);
  EXPECT_NEAR(box->Position().y, 0.5f, 0.02f);
  EXPECT_LT(Body(box)->Velocity().Magnitude(), 0.02f);
  EXPECT_LT(Quaternion::Angle(box->Rotation(), Quaternion::Identity()), 1.0f);
  const Vector3 rested = box->Position();
  Simulate(2.0f);
  EXPECT_LT(Vector3::Distance(box->Position(), rested), 1e-3f);
}

TEST_F(PhysicsBodies, SettingTheObjectPoseTeleportsTheBody) {
  engine::SceneObject* box = CreateBox({0, 10, 0});
  Body(box)->useGravity = false;
  Body(box)->SetVelocity({1, 0, 0});
  Step();
  box->SetPosition({50, 20, 0});
  Step();
  // Teleported, then moved on at the velocity it kept.
  EXPECT_NEAR(box->Position().x, 50.02f, 1e-3f);
  EXPECT_NEAR(box->Position().y, 20.0f, 1e-4f);
}

// Static colliders sleep and their boxes are not refreshed in every step: one that code moves is
// met where it now stands, by a falling body and by a ray, and not where it stood.
TEST_F(PhysicsBodies, AStaticColliderMovedByCodeIsMetWhereItNowStands) {
  engine::SceneObject* slab = CreateBox({0, -0.5f, 0}, {4, 1, 4}, 0, "Slab");
  Step(3);
  slab->SetPosition({20, -0.5f, 0});
  Step();
  engine::SceneObject* there = CreateBox({20, 1.5f, 0});
  engine::SceneObject* gone = CreateBox({0, 1.5f, 0});
  Simulate(2.0f);
  EXPECT_NEAR(there->Position().y, 0.5f, 0.02f) << "it lands on the slab where it was moved";
  EXPECT_LT(gone->Position().y, -5.0f) << "it falls where the slab no longer is";
  engine::RaycastHit hit;
  ASSERT_TRUE(world->Raycast({21.5f, 5, 1.5f}, Vector3::Down(), hit, 10));
  EXPECT_EQ(hit.collider->Owner().Name(), "Slab");
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

TEST_F(PhysicsBodies, BodyOnAMovingKinematicPlatformIsCarried) {
  engine::SceneObject* platform = CreateBox({0, 1, 0}, {6, 0.2f, 6}, 1.0f, "Platform");
  engine::RigidBody* platformBody = Body(platform);
  platformBody->isKinematic = true;
  engine::SceneObject* box = CreateBox({0, 1.4f, 0}, {0.5f, 0.5f, 0.5f});
  Simulate(1.0f);  // settle on the platform at rest
  ASSERT_NEAR(box->Position().y, 1.35f, 0.02f);

  const float dt = engine::Time::FixedDeltaTime();
  const Vector3 start = platform->Position();
  for (int i = 1; i <= 100; ++i) {
    platformBody->MovePosition(start + Vector3{1.0f, 0, 0} * (i * dt));  // 1 m/s for 2 s
    Step();
  }
  EXPECT_NEAR(platform->Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(platformBody->Velocity().x, 1.0f, 1e-3f);
  // Friction took the box along: it is still on top, near where it started relative to the platform.
  EXPECT_NEAR(box->Position().x - platform->Position().x, 0.0f, 0.1f);
  EXPECT_NEAR(box->Position().y, 1.35f, 0.03f);
  EXPECT_NEAR(Body(box)->Velocity().x, 1.0f, 0.05f);
}

TEST_F(PhysicsBodies, ChildCollidersShapeTheBody) {
  // Two unit boxes of the same body 1 m apart: mass 2 split evenly.
  engine::SceneObject* root = CreateBox({0, 10, 0}, Vector3::One(), 2.0f, "Root");
  engine::SceneObject* child = scene.CreateObject("Child", root);
  child->SetLocalPosition({1, 0, 0});
  child->AddComponent<engine::BoxCollider>();
  engine::RigidBody* body = Body(root);
  body->useGravity = false;
  Step();

  EXPECT_EQ(body->Colliders().size(), 2u);
  const Vector3 com = body->WorldCenterOfMass();
  EXPECT_NEAR(com.x, 0.5f, 1e-4f);
  EXPECT_NEAR(com.y, 10.0f, 1e-4f);
  // Each box: 1/6 about its own centre; 0.5 m off the common centre adds m d^2 = 0.25 about y and z.
  Vector3 inertia = body->InertiaTensor();
  float moments[3] = {inertia.x, inertia.y, inertia.z};
  std::sort(moments, moments + 3);
  EXPECT_NEAR(moments[0], 1.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(moments[1], 1.0f / 3.0f + 0.5f, 1e-3f);
  EXPECT_NEAR(moments[2], 1.0f / 3.0f + 0.5f, 1e-3f);

  // A push through the child's centre spins the body about the common centre.
  body->AddForceAtPosition({0, 0, 1}, child->Position(), engine::ForceMode::Impulse);
  EXPECT_NEAR(body->Velocity().z, 0.5f, 1e-4f);
  EXPECT_GT(std::fabs(body->AngularVelocity().y), 0.1f);
}

TEST_F(PhysicsBodies, ChildColliderBelowTheBodyLandsOnTheFloor) {
  CreateFloor(0.0f);
  engine::SceneObject* root = CreateBox({0, 5, 0}, Vector3::One(), 1.0f, "Root");
  engine::SceneObject* leg = scene.CreateObject("Leg", root);
  leg->SetLocalPosition({0, -1.5f, 0});
  leg->AddComponent<engine::BoxCollider>();
  Simulate(3.0f);
  // The leg's bottom (1.5 + 0.5 below the root) rests on the floor.
  EXPECT_NEAR(root->Position().y, 2.0f, 0.03f);
  EXPECT_NEAR(leg->Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsBodies, CenterOfMassCanBeSetAndDragSlowsTheBody) {
  engine::SceneObject* box = CreateBox({0, 10, 0}, Vector3::One(), 1.0f);
  engine::RigidBody* body = Body(box);
  body->SetCenterOfMass({0, -0.4f, 0});
  EXPECT_NEAR(body->WorldCenterOfMass().y, 9.6f, 1e-4f);
  body->useGravity = false;
  body->drag = 1.0f;
  body->SetVelocity({10, 0, 0});
  Step();
  // Drag scales the velocity by 1 / (1 + drag dt) each step: 10 / (1 + 1 * 0.02) after one.
  EXPECT_NEAR(body->Velocity().x, 10.0f / 1.02f, 1e-3f);
  // The object pose is still the object's, not the centre of mass frame's.
  EXPECT_NEAR(box->Position().y, 10.0f, 1e-4f);
}

TEST_F(PhysicsBodies, ForceModesChangeTheVelocityByTheirRules) {
  struct Case {
    engine::ForceMode mode;
    float expected;  // velocity after one step for a 2 kg body pushed with 10
  };
  const Case cases[] = {
      {engine::ForceMode::Force, 10.0f / 2.0f * 0.02f},  // a = F/m over one step
      {engine::ForceMode::Acceleration, 10.0f * 0.02f},  // a over one step, mass ignored
      {engine::ForceMode::Impulse, 10.0f / 2.0f},        // J/m at once
      {engine::ForceMode::VelocityChange, 10.0f},        // at once, mass ignored
  };
  for (const Case& c : cases) {
    engine::SceneObject* box = CreateBox({0, 0, 0}, Vector3::One(), 2.0f);
    Body(box)->useGravity = false;
    Step();
    Body(box)->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(Body(box)->Velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    runtime.DestroyImmediate(box);
  }
}

TEST_F(PhysicsBodies, BodiesWaitForConstructionAndActivation) {
  runtime.BeginConstruction();
  CreateBox({0, 5, 0});
  EXPECT_EQ(world->BodyCount(), 0u);
  runtime.EndConstruction();
  EXPECT_EQ(world->BodyCount(), 1u);

  engine::SceneObject* hidden = scene.CreateObject("Hidden");
  hidden->SetActive(false);
  hidden->AddComponent<engine::SphereCollider>();
  hidden->AddComponent<engine::RigidBody>();
  EXPECT_EQ(world->BodyCount(), 1u);
  hidden->SetActive(true);
  EXPECT_EQ(world->BodyCount(), 2u);
  hidden->SetActive(false);
  EXPECT_EQ(world->BodyCount(), 1u);
}

TEST_F(PhysicsBodies, WorldGoesWithItsScene) {
  engine::Scene& level = runtime.CreateScene("Level");
  engine::SceneObject* floor = level.CreateObject("Floor");
  floor->AddComponent<engine::BoxCollider>()->size = {10, 1, 10};
  engine::SceneObject* box = level.CreateObject("Box");
  box->SetPosition({0, 3, 0});
  box->AddComponent<engine::BoxCollider>();
  box->AddComponent<engine::RigidBody>();
  engine::PhysicsWorld* levelWorld = engine::PhysicsWorld::Find(level);
  ASSERT_NE(levelWorld, nullptr);
  EXPECT_NE(levelWorld, world);  // one world per live scene
  Simulate(0.5f);
  EXPECT_LT(box->Position().y, 3.0f);  // stepped by the loop like the active scene's
  runtime.UnloadScene(level);
  EXPECT_EQ(engine::PhysicsWorld::Find(level), nullptr);
  Simulate(0.1f);
  EXPECT_EQ(log.ErrorCount(), 0);
}

}  // namespace
}  // namespace physics_test
