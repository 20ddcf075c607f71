// Ray and sphere casts: masks, triggers, multi-hit ordering and capacity; layers and mesh colliders.
#include <algorithm>

#include "PhysicsTestContext.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Mesh.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

namespace physics_test {
namespace {

using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;

using PhysicsQueries = PhysicsTestContext;

TEST_F(PhysicsQueries, RaysHonourLayerMasksAndTriggerOptions) {
  // Along +x from the origin: a trigger (layer 0), a box (layer 0), a kinematic body (layer 8).
  engine::SceneObject* trigger = CreateBox({3, 0, 0}, Vector3::One(), 0.0f, "Trigger");
  trigger->GetComponent<engine::BoxCollider>()->isTrigger = true;
  CreateBox({6, 0, 0}, Vector3::One(), 0.0f, "Wall");
  engine::SceneObject* mover = CreateBox({9, 0, 0}, Vector3::One(), 1.0f, "Mover");
  mover->SetLayer(8);
  Body(mover)->isKinematic = true;

  struct Case {
    const char* name;
    uint32_t mask;
    QueryTriggerInteraction triggers;
    bool settingsHitTriggers;
    const char* expected;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {"everything", ~0u, QueryTriggerInteraction::Collide, true, "Trigger", 2.5f},
      {"triggers skipped", ~0u, QueryTriggerInteraction::Ignore, true, "Wall", 5.5f},
      {"global setting skips triggers", ~0u, QueryTriggerInteraction::UseGlobal, false, "Wall", 5.5f},
      {"global setting hits triggers", ~0u, QueryTriggerInteraction::UseGlobal, true, "Trigger", 2.5f},
      {"layer 0 masked out", ~1u, QueryTriggerInteraction::Collide, true, "Mover", 8.5f},
      {"only layer 3", 1u << 3, QueryTriggerInteraction::Collide, true, nullptr, 0},
      {"too short", ~0u, QueryTriggerInteraction::Collide, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PhysicsSettings s = world->Settings();
    s.queriesHitTriggers = c.settingsHitTriggers;
    world->SetSettings(s);
    RaycastHit hit;
    const float reach = std::string(c.name) == "too short" ? 2.0f : 100.0f;
    const bool found = world->Raycast({0, 0, 0}, {2, 0, 0}, hit, reach, c.mask, c.triggers);
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.collider->Owner().Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody.Get(), hit.collider->Owner().GetComponent<engine::RigidBody>());
  }
  // The same through the active scene's world.
  RaycastHit hit;
  EXPECT_TRUE(
      engine::Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, ~0u, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->Owner().Name(), "Wall");
  EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, {0, 1, 0}));
}

TEST_F(PhysicsQueries, MultiHitCastSortsByDistanceAndKeepsTheNearestThatFit) {
  // Made out of order so the broadphase does not hand them over sorted.
  const float xs[] = {8, 2, 10, 4, 6};
  for (float x : xs) CreateBox({x, 0, 0}, Vector3::One(), 0.0f, "Box" + std::to_string(static_cast<int>(x)));
  RaycastHit hits[8];
  const int all = world->RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, hits, 8);
  ASSERT_EQ(all, 5);
  for (int i = 0; i < all; ++i) EXPECT_NEAR(hits[i].distance, 1.5f + 2.0f * i, 1e-3f);

  RaycastHit few[3];
  const int some = world->RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, few, 3);
  ASSERT_EQ(some, 3);
  EXPECT_EQ(few[0].collider->Owner().Name(), "Box2");
  EXPECT_EQ(few[1].collider->Owner().Name(), "Box4");
  EXPECT_EQ(few[2].collider->Owner().Name(), "Box6");
  EXPECT_EQ(world->RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, few, 0), 0);
  EXPECT_EQ(world->RaycastNonAlloc({0, 0, 0}, {1, 0, 0}, few, 3, 5.0f), 2);  // Box2 and Box4 only
}

TEST_F(PhysicsQueries, SphereCastFindsWhatAThinRayMisses) {
  CreateBox({6, 0.8f, 0}, Vector3::One(), 0.0f, "High");  // spans y 0.3 .. 1.3
  RaycastHit hit;
  EXPECT_FALSE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit, 20.0f));
  ASSERT_TRUE(world->SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20.0f));
  // The sphere meets the box's lower front edge (x 5.5, y 0.3) with its centre 0.4 before it; Bullet
  // rounds box edges by its collision margin (up to 4 cm).
  EXPECT_NEAR(hit.distance, 5.1f, 0.04f);
  EXPECT_NEAR(hit.point.x, 5.5f, 0.04f);
  EXPECT_NEAR(hit.point.y, 0.3f, 0.04f);
  EXPECT_FALSE(world->SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 4.0f));
}

TEST_F(PhysicsQueries, ScaledObjectsScaleTheirShapes) {
  engine::SceneObject* box = CreateBox({10, 0, 0}, Vector3::One(), 0.0f);
  box->SetLocalScale({4, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
  box->SetLocalScale({2, 1, 1});
  Step();  // the shape rebuilds at the next step
  ASSERT_TRUE(world->Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

TEST_F(PhysicsQueries, LayerMatrixDecidesWhatCollides) {
  struct Case {
    int floorLayer, boxLayer;
    bool ignorePair;
    bool fallsThrough;
  };
  const Case cases[] = {
      {0, 0, false, false},  // defaults: everything collides
      {9, 8, true, true},    // an ignored pair passes through
      {9, 8, false, false},
      {8, 8, true, true},  // a layer can ignore itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.floorLayer << "/" << c.boxLayer << " ignored " << c.ignorePair);
    engine::PhysicsSettings s;
    if (c.ignorePair) s.IgnoreLayerCollision(c.floorLayer, c.boxLayer);
    world->SetSettings(s);
    engine::SceneObject* floor = CreateFloor(0.0f);
    floor->SetLayer(c.floorLayer);
    engine::SceneObject* box = CreateBox({0, 1, 0});
    box->SetLayer(c.boxLayer);
    Simulate(1.0f);
    EXPECT_EQ(box->Position().y < -1.0f, c.fallsThrough) << box->Position().y;
    runtime.DestroyImmediate(floor);
    runtime.DestroyImmediate(box);
  }
  // Changing the matrix re-pairs what already rests: the box drops through.
  world->SetSettings(engine::PhysicsSettings{});
  CreateFloor(0.0f);
  engine::SceneObject* box = CreateBox({0, 1, 0});
  box->SetLayer(8);
  Simulate(1.0f);
  ASSERT_NEAR(box->Position().y, 0.5f, 0.02f);
  world->IgnoreLayerCollision(0, 8);
  Simulate(1.0f);
  EXPECT_LT(box->Position().y, -1.0f);
}

// Counts what its object's triggers report.
class TriggerCount : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  int enters = 0;
};

// A layer that meets no layer leaves its objects out of the pair search, yet rays still find them
// where they are: on a moving body, after a teleport, and standing alone after a move.
TEST_F(PhysicsQueries, ObjectsOnALayerThatMeetsNothingAreFoundWhereTheyAre) {
  constexpr int kAlone = 9;
  engine::PhysicsSettings s;
  for (int layer = 0; layer < engine::PhysicsSettings::kLayerCount; ++layer)
    s.IgnoreLayerCollision(kAlone, layer);
  world->SetSettings(s);
  CreateFloor(0.0f);
  engine::SceneObject* car = CreateBox({0, 0.5f, 0}, {1, 1, 1}, 100.0f, "Car");
  Body(car)->useGravity = false;
  auto* count = car->AddComponent<TriggerCount>();
  engine::SceneObject* box = scene.CreateObject("Detection", car);
  box->SetLayer(kAlone);
  auto* boxCollider = box->AddComponent<engine::BoxCollider>();
  boxCollider->size = {2, 2, 2};  // reaches into the floor
  boxCollider->isTrigger = true;
  engine::SceneObject* post = CreateBox({0, 0.5f, 20}, Vector3::One(), 0.0f, "Post");
  post->SetLayer(kAlone);
  const uint32_t mask = 1u << kAlone;
  auto nearestAlongX = [&](float z) {
    RaycastHit hit;
    const bool found =
        world->Raycast({-50, 0.5f, z}, {1, 0, 0}, hit, 200.0f, mask, QueryTriggerInteraction::Collide);
    return found ? -50 + hit.distance : 1e9f;
  };

  Step();
  Body(car)->SetVelocity({5, 0, 0});
  Step(25);  // half a second at 5 m/s
  const float x = car->Position().x;
  ASSERT_GT(x, 2.0f);
  EXPECT_NEAR(nearestAlongX(0), x - 1, 1e-3f) << "the box is where its body is now";
  Body(car)->SetPosition({-20, 0.5f, 0});
  EXPECT_NEAR(nearestAlongX(0), -21, 1e-3f) << "and where it was put, before any step";
  post->SetPosition({30, 0.5f, 20});
  Step();
  EXPECT_NEAR(nearestAlongX(20), 29.5f, 1e-2f) << "a lone object is found where it was moved";
  EXPECT_EQ(count->enters, 0) << "a layer that meets nothing reports nothing";

  // Once the layer meets the floor's again, the box is back in the pair search.
  world->SetSettings(engine::PhysicsSettings{});
  Step(2);
  EXPECT_EQ(count->enters, 1);
}

engine::Mesh* MakeQuad(engine::MemoryAssetStore& store, float height) {
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetVertices({{-5, height, -5}, {-5, height, 5}, {5, height, 5}, {5, height, -5}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return store.Add("quad", std::move(mesh));
}

TEST_F(PhysicsQueries, MeshCollidersFollowTheirMesh) {
  engine::MemoryAssetStore store;
  engine::Mesh* quad = MakeQuad(store, 0.0f);
  engine::SceneObject* ground = scene.CreateObject("Ground");
  auto* collider = ground->AddComponent<engine::MeshCollider>();
  collider->sharedMesh = quad;

  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({1, 10, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  EXPECT_GE(hit.triangleIndex, 0);

  // A box lands on the triangles.
  engine::SceneObject* box = CreateBox({0, 2, 0});
  Simulate(1.5f);
  EXPECT_NEAR(box->Position().y, 0.5f, 0.05f);

  // Editing the vertices rebuilds the shape at the next step.
  quad->SetVertices({{-5, 1, -5}, {-5, 1, 5}, {5, 1, 5}, {5, 1, -5}});
  Step();
  ASSERT_TRUE(world->Raycast({3, 10, 3}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

TEST_F(PhysicsQueries, NonConvexMeshOnADynamicBodyIsRefused) {
  engine::MemoryAssetStore store;
  engine::SceneObject* o = scene.CreateObject("Dynamic");
  o->AddComponent<engine::MeshCollider>()->sharedMesh = MakeQuad(store, 0.0f);
  o->AddComponent<engine::RigidBody>();
  Step();
  EXPECT_TRUE(log.Contains("non-convex MeshCollider needs a static object or a kinematic body"));
  RaycastHit hit;
  EXPECT_FALSE(world->Raycast({1, 10, 1}, {0, -1, 0}, hit));
  // As a convex hull it is fine.
  o->GetComponent<engine::MeshCollider>()->convex = true;
  Step();
  EXPECT_TRUE(world->Raycast({1, 10, 1}, {0, -1, 0}, hit));
}

}  // namespace
}  // namespace physics_test
