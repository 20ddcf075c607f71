// The wheels' own sphere sweeps against what Bullet's general convex cast finds on the same shapes.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/SphereSweeps.h"

namespace {

// A bumpy 12 x 12 m patch of ground with a steep ridge across it: slopes, creases and edges.
struct BumpyMesh {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;

  BumpyMesh() {
    constexpr int kSide = 13;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> bump(-0.15f, 0.15f);
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x) {
        const float ridge = (x == 6) ? 0.8f : 0.0f;
        vertices.insert(vertices.end(),
                        {static_cast<float>(x - 6), bump(rng) + ridge, static_cast<float>(z - 6)});
      }
    for (int z = 0; z + 1 < kSide; ++z)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int a = z * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size() / 3), vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
    shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
  }
};

struct BulletHit {
  bool hit = false;
  float fraction = 2;
  btVector3 normal;
};

BulletHit BulletSweep(btCollisionShape& target, const btVector3& from, const btVector3& to, float r) {
  btCollisionObject object;
  object.setCollisionShape(&target);
  btSphereShape sphere(r);
  btCollisionWorld::ClosestConvexResultCallback result(from, to);
  btCollisionWorld::objectQuerySingle(&sphere, btTransform(btMatrix3x3::getIdentity(), from),
                                      btTransform(btMatrix3x3::getIdentity(), to), &object, &target,
                                      object.getWorldTransform(), result, 0);
  return {result.hasHit(), result.m_closestHitFraction, result.m_hitNormalWorld};
}

// Wheel-like sweeps, mostly downwards with some slant, from above the patch: the earliest touch and
// its normal agree with Bullet's, which stops its cast up to a couple of millimetres short of the
// touch, and a sweep misses exactly when Bullet's does (but for grazes within that distance).
TEST(SphereSweeps, MeshSweepsAgreeWithBulletsConvexCast) {
  BumpyMesh mesh;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> across(-5.0f, 5.0f), lean(-0.6f, 0.6f), radius(0.2f, 0.45f),
      height(0.6f, 2.0f), reach(0.3f, 2.2f);
  int hits = 0, misses = 0, agreeing = 0;
  for (int i = 0; i < 3000; ++i) {
    const float r = radius(rng);
    const btVector3 from(across(rng), height(rng) + 0.8f, across(rng));
    const btVector3 direction = btVector3(lean(rng), -1.0f, lean(rng)).normalized();
    const btVector3 to = from + direction * reach(rng);
    const float length = (to - from).length();
    const BulletHit bullet = BulletSweep(*mesh.shape, from, to, r);
    engine::SphereSweepHit ours;
    const bool found = engine::SweepSphereMesh(*mesh.shape, from, to, r, ours);
    if (found != bullet.hit) {
      // Only a graze may differ: the other side then touches right at the end of the sweep.
      const float f = found ? ours.fraction : bullet.fraction;
      EXPECT_GT(f * length, length - 2.5e-3f) << "sweep " << i;
      continue;
    }
    ++agreeing;
    if (!found) {
      ++misses;
      continue;
    }
    ++hits;
    EXPECT_NEAR(ours.fraction * length, bullet.fraction * length, 2.5e-3f) << "sweep " << i;
    EXPECT_GT(ours.normal.dot(bullet.normal.normalized()), 0.99f) << "sweep " << i;
    EXPECT_NEAR(ours.normal.length(), 1.0f, 1e-4f);
  }
  // Both kinds of outcome are well represented.
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 500);
  EXPECT_GT(agreeing, 2950);
}

// Sweeps at a box from every side, many of them past its edges and corners. Measured by the gap
// between sphere and box, which is exact to compute: where ours touches the gap is zero, and
// Bullet's cast stops with up to about a millimetre left (which along a grazing sweep is several
// millimetres of travel), never past the touch.
TEST(SphereSweeps, BoxSweepsTouchExactlyWhereBulletsCastStopsJustShort) {
  const btVector3 half(1.5f, 0.4f, 0.8f);
  btBoxShape box(half);
  box.setMargin(0);  // the analytic sweep meets the sharp box, rounded only by the sphere
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> around(-3.0f, 3.0f), radius(0.2f, 0.45f), reach(1.0f, 5.0f);
  int hits = 0, misses = 0;
  for (int i = 0; i < 3000; ++i) {
    const float r = radius(rng);
    const btVector3 from(around(rng), around(rng), around(rng));
    const btVector3 aim(around(rng) * 0.6f, around(rng) * 0.6f, around(rng) * 0.6f);
    const btVector3 to = from + (aim - from).normalized() * reach(rng);
    const auto gap = [&](float f) {
      const btVector3 c = from.lerp(to, f);
      btVector3 q = c;
      for (int k = 0; k < 3; ++k) q[k] = std::fmax(-half[k], std::fmin(half[k], c[k]));
      return (c - q).length() - r;
    };
    float t = 2;
    btVector3 normal;
    bool inside = false;
    const bool found = engine::SweepSphereBox(from, to, half, r, t, normal, inside);
    if (inside) continue;  // starts inside the rounded box: the caller settles those another way
    const BulletHit bullet = BulletSweep(box, from, to, r);
    if (found) {
      EXPECT_NEAR(gap(t), 0.0f, 1e-4f) << "sweep " << i;
      EXPECT_NEAR(normal.length(), 1.0f, 1e-4f);
    }
    if (found && bullet.hit) {
      ++hits;
      EXPECT_LE(bullet.fraction, t + 1e-5f) << "sweep " << i;
      EXPECT_LT(gap(bullet.fraction), 1.5e-3f) << "sweep " << i;
      EXPECT_GT(normal.dot(bullet.normal.normalized()), 0.99f) << "sweep " << i;
    } else if (bullet.hit) {
      EXPECT_LT(gap(bullet.fraction), 1.5e-3f) << "sweep " << i << ": Bullet touches where ours passes";
    } else if (found) {
      float deepest = 1;  // then the sweep may only graze the box
      for (int k = 0; k <= 200; ++k) deepest = std::fmin(deepest, gap(static_cast<float>(k) / 200));
      EXPECT_GT(deepest, -1.5e-3f) << "sweep " << i << ": ours touches where Bullet's passes";
    } else {
      ++misses;
    }
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 200);
}

// Against single triangles: touching the face, an edge, a corner, missing, and starting inside.
TEST(SphereSweeps, TriangleCases) {
  const btVector3 tri[3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
  struct Case {
    const char* name;
    btVector3 from, to;
    float fraction;  // 2: a miss
    btVector3 normal;
  };
  const float r = 0.5f;
  const Case cases[] = {
      {"face from above", {0.5f, 2, 0.5f}, {0.5f, -1, 0.5f}, 0.5f, {0, 1, 0}},
      {"face from below", {0.5f, -2, 0.5f}, {0.5f, 1, 0.5f}, 0.5f, {0, -1, 0}},
      {"corner", {-1, 0, 0}, {1, 0, 0}, 0.25f, {-1, 0, 0}},
      {"edge beside", {1, 0, -2}, {1, 0, 2}, 0.375f, {0, 0, -1}},
      {"passes by", {-2, 2, -2}, {-2, -2, -2}, 2, {0, 1, 0}},
      {"starts overlapping", {0.5f, 0.2f, 0.5f}, {0.5f, -1, 0.5f}, 0, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SphereSweepHit hit;
    const bool found = engine::SweepSphereTriangle(c.from, c.to, r, tri, 3, hit);
    ASSERT_EQ(found, c.fraction <= 1);
    if (!found) continue;
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-5f);
    EXPECT_NEAR(hit.normal.dot(c.normal), 1.0f, 1e-4f);
    EXPECT_EQ(hit.triangle, 3);
  }
}

}  // namespace
