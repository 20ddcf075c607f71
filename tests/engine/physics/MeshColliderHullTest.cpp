// A convex mesh collider following edits of its mesh in place: a fixed set of at most 256 hull
// vertices, rewritten without replacing the shape, so the body keeps its compound and contacts.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PhysicsTestContext.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Mesh.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RaycastHit.h"

namespace {

using engine::Vector3;

class MeshColliderHull : public physics_test::PhysicsTestContext {
 protected:
  // A 2 m cube of 21 x 21 x 21 vertices (9,261: far more than a hull keeps).
  static std::vector<Vector3> CubeLattice() {
    std::vector<Vector3> v;
    for (int x = 0; x <= 20; ++x)
      for (int y = 0; y <= 20; ++y)
        for (int z = 0; z <= 20; ++z) v.push_back({x * 0.1f - 1, y * 0.1f - 1, z * 0.1f - 1});
    return v;
  }
  float DistanceDown(Vector3 from) {
    engine::RaycastHit hit;
    return world->Raycast(from, {0, -1, 0}, hit) ? hit.distance : -1;
  }

  engine::MemoryAssetStore store;
};

TEST_F(MeshColliderHull, ADentedBodyMovesItsHullPointsInPlace) {
  auto owned = std::make_unique<engine::Mesh>();
  owned->SetVertices(CubeLattice());
  engine::Mesh* mesh = store.Add("cube", std::move(owned));
  engine::SceneObject* o = scene.CreateObject("Body");
  auto* rb = o->AddComponent<engine::RigidBody>();
  rb->useGravity = false;
  auto* collider = o->AddComponent<engine::MeshCollider>();
  collider->convex = true;
  collider->sharedMesh = mesh;
  Step();
  const btCollisionShape* built = collider->NativeShape();
  ASSERT_NE(built, nullptr);
  // The outermost vertex in every direction of the fan: for a cube, its eight corners.
  EXPECT_EQ(collider->HullVertexIndices().size(), 8u);
  EXPECT_NEAR(DistanceDown({0, 10, 0}), 9, 1e-2f);

  // Raise the top face by half a metre: the hull follows, the shape object stays.
  std::vector<Vector3> v = mesh->Vertices();
  for (Vector3& p : v)
    if (p.y > 0.99f) p.y += 0.5f;
  mesh->SetVertices(v);
  Step();
  EXPECT_EQ(collider->NativeShape(), built) << "edited in place";
  EXPECT_NEAR(DistanceDown({0, 10, 0}), 8.5f, 1e-2f);
  EXPECT_NEAR(collider->GetBounds().Max().y, 1.5f, 0.02f);

  // Another vertex count is another mesh: built anew.
  v.pop_back();
  mesh->SetVertices(v);
  Step();
  EXPECT_NE(collider->NativeShape(), nullptr);
  EXPECT_NEAR(DistanceDown({0, 10, 0}), 8.5f, 1e-2f);
}

// A mesh small enough keeps every vertex; the hull is exactly the mesh's.
TEST_F(MeshColliderHull, SmallMeshKeepsEveryVertex) {
  auto owned = std::make_unique<engine::Mesh>();
  owned->SetVertices({{-1, -1, -1},
                      {1, -1, -1},
                      {-1, 1, -1},
                      {1, 1, -1},
                      {-1, -1, 1},
                      {1, -1, 1},
                      {-1, 1, 1},
                      {1, 1, 1},
                      {0, 0, 0}});
  engine::Mesh* mesh = store.Add("small", std::move(owned));
  engine::SceneObject* o = scene.CreateObject("Small");
  o->AddComponent<engine::RigidBody>()->useGravity = false;
  auto* collider = o->AddComponent<engine::MeshCollider>();
  collider->convex = true;
  collider->sharedMesh = mesh;
  Step();
  EXPECT_EQ(collider->HullVertexIndices().size(), 9u);
}

}  // namespace
