// The character controller walking on flat ground, up a walkable ramp, against a steep one and
// against a wall, and landing on a floor, an edge and a steep ramp.
#include <cmath>

#include "PhysicsTestContext.h"
#include "engine/physics/CharacterController.h"

namespace physics_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

class Walker : public engine::Component {
 public:
  Vector3 speed{2, 0, 0};
  void PerPhysicsStep() override { GetComponent<engine::CharacterController>()->SimpleMove(speed); }
};

class PhysicsCharacter : public PhysicsTestContext {
 protected:
  // A ramp rising along +x at `degrees`, its top surface meeting the floor at x = 2.
  void CreateRamp(float degrees) {
    const Quaternion tilt = Quaternion::AngleAxis(degrees, Vector3::Forward());
    engine::SceneObject* ramp = scene.CreateObject("Ramp");
    ramp->SetRotation(tilt);
    ramp->SetPosition(Vector3{2, 0, 0} - tilt * Vector3{-10, 0.1f, 0});
    ramp->AddComponent<engine::BoxCollider>()->size = {20, 0.2f, 6};
  }

  engine::SceneObject* CreateWalker(Vector3 feet) {
    engine::SceneObject* o = scene.CreateObject("Walker");
    o->SetPosition(feet + Vector3{0, 1.0f, 0});  // a 2 m capsule centred on its object
    auto* cc = o->AddComponent<engine::CharacterController>();
    cc->slopeLimit = 45;
    o->AddComponent<Walker>();
    return o;
  }
};

TEST_F(PhysicsCharacter, WalksUpRampsWithinItsSlopeLimitOnly) {
  struct Case {
    float degrees;
    bool climbs;
  };
  const Case cases[] = {{30, true}, {60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    engine::SceneObject* floor = CreateFloor(0.0f);
    CreateRamp(c.degrees);
    engine::SceneObject* walker = CreateWalker({0, 0.05f, 0});
    auto* cc = walker->GetComponent<engine::CharacterController>();
    Simulate(5.0f);  // 10 m of walking
    const float feet = walker->Position().y - 1.0f;
    if (c.climbs) {
      // Up the 30 degree ramp: its surface rises tan(30) per metre past x = 2.
      EXPECT_GT(feet, 2.5f);
      EXPECT_NEAR(feet, (walker->Position().x - 2.0f) * std::tan(30.0f * engine::Mathf::Deg2Rad), 0.35f);
      EXPECT_TRUE(cc->IsGrounded());
    } else {
      EXPECT_LT(feet, 0.35f);
      EXPECT_LT(walker->Position().x, 2.6f);
    }
    runtime.DestroyImmediate(walker);
    runtime.DestroyImmediate(floor);
    runtime.DestroyImmediate(scene.Find("Ramp"));
  }
}

TEST_F(PhysicsCharacter, StandsOnTheFloorAndStopsAtWalls) {
  CreateFloor(0.0f);
  CreateBox({5, 1.5f, 0}, {1, 3, 6}, 0.0f, "Wall");          // too tall to step onto; near face at x = 4.5
  engine::SceneObject* walker = CreateWalker({0, 1.0f, 0});  // starts a metre up: it falls first
  auto* cc = walker->GetComponent<engine::CharacterController>();
  Simulate(0.2f);
  Simulate(3.0f);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(walker->Position().y - 1.0f, 0.0f, 0.05f);
  // Pressed against the wall: its capsule (radius 0.5) stops short of the face.
  EXPECT_NEAR(walker->Position().x, 4.0f, 0.05f);
  EXPECT_TRUE(cc->Flags() & engine::kCollisionSides);
  // Rays see the controller: it is a collider too.
  engine::RaycastHit hit;
  ASSERT_TRUE(world->Raycast({walker->Position().x, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.Get(), cc);
}

TEST_F(PhysicsCharacter, StepsOntoLowLedges) {
  CreateFloor(0.0f);
  CreateBox({6, 0.1f, 0}, {6, 0.2f, 6}, 0.0f, "Kerb");  // 20 cm high, below the step offset
  engine::SceneObject* walker = CreateWalker({0, 0.02f, 0});
  Simulate(3.0f);
  EXPECT_GT(walker->Position().x, 4.0f);
  EXPECT_NEAR(walker->Position().y - 1.0f, 0.2f, 0.05f);
}

// Falling onto something: it stops on what it can stand on, an edge included when the surface past
// the edge is walkable, and slides down what is too steep.
TEST_F(PhysicsCharacter, LandsWhereItCanStandAndSlidesDownTheRest) {
  struct Case {
    const char* what;
    Vector3 feet;  // where it is dropped from
    bool grounded;
  };
  // The block's top edge is at x = 1, y = 1. Dropped with its axis 0.42 m past it, the capsule's
  // lower half meets the edge with a normal 57 degrees from up: steeper than the slope limit.
  const Case cases[] = {
      {"flat floor", {-6, 0.5f, 0}, true},
      {"block edge, walkable top beyond it", {1.42f, 1.5f, 0}, true},
      {"60 degree ramp", {4, 4.5f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SceneObject* floor = CreateFloor(-20.0f);
    engine::SceneObject* flat = CreateBox({-6, -0.5f, 0}, {4, 1, 6}, 0.0f, "Flat");
    engine::SceneObject* block = CreateBox({0, 0.5f, 0}, {2, 1, 6}, 0.0f, "Block");
    CreateRamp(60);
    engine::SceneObject* walker = CreateWalker(c.feet);
    walker->GetComponent<Walker>()->speed = Vector3::Zero();
    auto* cc = walker->GetComponent<engine::CharacterController>();
    Simulate(0.5f);
    const Vector3 at = walker->Position();
    Simulate(0.2f);
    const Vector3 later = walker->Position();
    EXPECT_EQ(cc->IsGrounded(), c.grounded);
    if (c.grounded) {
      EXPECT_TRUE(cc->Flags() & engine::kCollisionBelow);
      // At rest where it landed.
      EXPECT_NEAR(later.x, c.feet.x, 1e-3f);
      EXPECT_NEAR(later.y, at.y, 1e-3f);
      EXPECT_LT(later.y - 1.0f, c.feet.y);
    } else {
      EXPECT_TRUE(cc->Flags() & engine::kCollisionSides);
      EXPECT_FALSE(cc->Flags() & engine::kCollisionBelow);
      // On its way down the ramp towards its foot at x = 2, and still on it.
      EXPECT_LT(later.x, at.x - 0.05f);
      EXPECT_LT(at.x, c.feet.x);
      EXPECT_GT(later.y - 1.0f, 0.0f);
    }
    for (engine::SceneObject* o : {walker, floor, flat, block, scene.Find("Ramp")})
      runtime.DestroyImmediate(o);
  }
}

}  // namespace
}  // namespace physics_test
