// Mesh data operations the renderer and the damage code rely on: normals and bounds recomputed on
// request, per-object copies, version counters, the GPU packing, and the winding of built-in shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MeshFilter.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/PrimitiveMeshes.h"
#include "support/SceneTestContext.h"

namespace {

void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MeshNormals, AreaWeightedAtSharedVertexAndFacingTheClockwiseViewer) {
  engine::Mesh mesh;
  // O shared by a 2x2 triangle in the z = 0 plane and a small one in the x = 0 plane.
  mesh.SetVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}});
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 3, 4}));
  mesh.RecalculateNormals();
  const auto& n = mesh.Normals();
  ASSERT_EQ(n.size(), 5u);
  // Cross products: (0,0,-4) for the big one and (-1,0,0) for the small one; O gets their sum.
  const float k = 1.0f / std::sqrt(17.0f);
  ExpectNear(n[0], {-1.0f * k, 0.0f, -4.0f * k});
  ExpectNear(n[1], {0, 0, -1});  // the big triangle is clockwise seen from -z, so it faces -z
  ExpectNear(n[2], {0, 0, -1});
  ExpectNear(n[3], {-1, 0, 0});
  ExpectNear(n[4], {-1, 0, 0});
}

TEST(MeshBounds, FollowTheVerticesOnlyWhenRecalculated) {
  engine::Mesh mesh;
  mesh.SetVertices({{-1, 0, 0}, {1, 2, 0}, {0, 0, 3}});
  mesh.RecalculateBounds();
  ExpectNear(mesh.GetBounds().Min(), {-1, 0, 0});
  ExpectNear(mesh.GetBounds().Max(), {1, 2, 3});
  mesh.SetVertices({{-4, -1, 0}, {1, 2, 0}, {0, 0, 1}});  // a dent
  ExpectNear(mesh.GetBounds().Max(), {1, 2, 3});          // stale until asked
  mesh.RecalculateBounds();
  ExpectNear(mesh.GetBounds().Min(), {-4, -1, 0});
  ExpectNear(mesh.GetBounds().Max(), {1, 2, 1});
}

TEST(MeshVersion, VertexEditsKeepTheTopologyVersion) {
  engine::Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}));
  const uint64_t v = mesh.Version(), t = mesh.TopologyVersion();
  mesh.SetVertices({{0, 0, 0}, {0, 2, 0}, {1, 0, 0}});
  EXPECT_GT(mesh.Version(), v);
  EXPECT_EQ(mesh.TopologyVersion(), t);
  ASSERT_TRUE(mesh.SetTriangles({0, 2, 1}));
  EXPECT_GT(mesh.TopologyVersion(), t);
}

TEST(MeshFilterCopy, CodeBendsItsOwnCopyAndTheSharedMeshStays) {
  test::SceneTestContext ctx;
  auto shared = engine::PrimitiveMeshes::Box({2, 2, 2});
  engine::MeshFilter* a = ctx.Add<engine::MeshFilter>("a");
  engine::MeshFilter* b = ctx.Add<engine::MeshFilter>("b");
  a->SetSharedMesh(shared.get());
  b->SetSharedMesh(shared.get());
  engine::Mesh* own = a->GetMesh();
  ASSERT_NE(own, shared.get());
  EXPECT_EQ(a->GetMesh(), own);  // made once
  std::vector<engine::Vector3> v = own->Vertices();
  v[0] = {5, 5, 5};
  own->SetVertices(v);
  EXPECT_EQ(a->SharedMesh(), own);  // the object now shows its copy
  EXPECT_EQ(b->SharedMesh(), shared.get());
  EXPECT_NE(shared->Vertices()[0], (engine::Vector3{5, 5, 5}));
}

TEST(MeshPacking, InterleavesAndFillsMissingAttributesWithZeros) {
  engine::Mesh mesh;
  mesh.SetVertices({{1, 2, 3}, {4, 5, 6}});
  mesh.SetUvs({{0.25f, 0.5f}, {0.75f, 1.0f}});  // no normals
  std::vector<float> out;
  engine::MeshPacking::PackVertices(mesh, out);
  const std::vector<float> expected = {1, 2, 3, 0, 0, 0, 0.25f, 0.5f, 4, 5, 6, 0, 0, 0, 0.75f, 1.0f};
  EXPECT_EQ(out, expected);

  engine::Mesh two;
  two.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  two.SetSubMeshCount(2);
  ASSERT_TRUE(two.SetTriangles({0, 1, 2}, 0));
  ASSERT_TRUE(two.SetTriangles({2, 1, 3}, 1));
  std::vector<uint32_t> indices;
  std::vector<engine::MeshPacking::Range> ranges;
  EXPECT_EQ(engine::MeshPacking::PackIndices(two, indices, ranges), 3u);
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].first, 3u);
  EXPECT_EQ(ranges[1].count, 3u);
}

// The built-in shapes' stored normals must agree with their winding: that is what makes back-face
// culling keep the outside.
TEST(MeshPrimitives, WindingAgreesWithTheStoredOutwardNormals) {
  struct Case {
    const char* name;
    std::unique_ptr<engine::Mesh> mesh;
    float minDot;
  };
  std::vector<Case> cases;
  cases.push_back({"box", engine::PrimitiveMeshes::Box({1, 2, 3}), 0.999f});
  cases.push_back({"plane", engine::PrimitiveMeshes::Plane(4, 2, 3), 0.999f});
  cases.push_back({"quad", engine::PrimitiveMeshes::Quad(2, 1), 0.999f});
  cases.push_back({"sphere", engine::PrimitiveMeshes::Sphere(1, 16, 8), 0.95f});  // seam and poles average
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<engine::Vector3> given = c.mesh->Normals();
    c.mesh->RecalculateNormals();
    const auto& computed = c.mesh->Normals();
    ASSERT_EQ(given.size(), computed.size());
    for (size_t i = 0; i < given.size(); ++i) {
      if (computed[i].SqrMagnitude() == 0.0f) continue;  // a pole vertex with only degenerate triangles
      EXPECT_GT(engine::Vector3::Dot(given[i], computed[i]), c.minDot) << "vertex " << i;
    }
  }
  auto quad = engine::PrimitiveMeshes::Quad(2, 1);
  ExpectNear(quad->GetBounds().Size(), {2, 1, 0});
  EXPECT_EQ(quad->Normals()[0], engine::Vector3::Back());
}

}  // namespace
