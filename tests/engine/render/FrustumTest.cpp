// Frustum classification against boxes and spheres, with a 90-degree square view whose side planes
// are x = +-z and y = +-z, so every expected answer can be seen by hand.
#include <gtest/gtest.h>

#include "engine/core/Matrix4x4.h"
#include "engine/render/Frustum.h"

namespace {

using Result = engine::Frustum::Result;

engine::Frustum SquareView() {
  // Camera at the origin looking along +z: the view matrix is the identity.
  return engine::Frustum(engine::Matrix4x4::Perspective(90.0f, 1.0f, 1.0f, 100.0f));
}

TEST(FrustumClassify, BoxesInsideOutsideBehindAndStraddling) {
  struct Case {
    const char* what;
    engine::Vector3 center;
    float size;
    Result expected;
  };
  const Case cases[] = {
      {"well inside", {0, 0, 50}, 2, Result::Inside},
      {"off to the right (x beyond z)", {20, 0, 10}, 2, Result::Outside},
      {"above the top plane", {0, 30, 10}, 2, Result::Outside},
      {"behind the camera", {0, 0, -5}, 2, Result::Outside},
      {"past the far plane", {0, 0, 150}, 2, Result::Outside},
      {"across the near plane", {0, 0, 0.5f}, 2, Result::Intersects},
      {"across the right plane", {10, 0, 10}, 2, Result::Intersects},
      {"across the far plane", {0, 0, 100}, 2, Result::Intersects},
      {"around the whole view", {0, 0, 50}, 400, Result::Intersects},
  };
  const engine::Frustum f = SquareView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::Bounds box(c.center, {c.size, c.size, c.size});
    EXPECT_EQ(f.Classify(box), c.expected);
    EXPECT_EQ(f.Intersects(box), c.expected != Result::Outside);
  }
}

TEST(FrustumClassify, PointsAndSpheres) {
  const engine::Frustum f = SquareView();
  EXPECT_TRUE(f.Contains({0, 0, 10}));
  EXPECT_TRUE(f.Contains({9.9f, 0, 10}));
  EXPECT_FALSE(f.Contains({10.1f, 0, 10}));
  EXPECT_FALSE(f.Contains({0, 0, 0.5f}));  // in front of the near plane
  // The right plane x = z, normal (-1, 0, 1)/sqrt2: the centre (12, 0, 10) is sqrt2 outside it.
  EXPECT_FALSE(f.IntersectsSphere({12, 0, 10}, 1.3f));
  EXPECT_TRUE(f.IntersectsSphere({12, 0, 10}, 1.5f));
  EXPECT_FALSE(f.IntersectsSphere({0, 0, -3}, 1.9f));  // behind: 4 m from the near plane at z = 1
  EXPECT_TRUE(f.IntersectsSphere({0, 0, -3}, 4.1f));
}

TEST(FrustumClassify, FollowsAMovedAndTurnedCamera) {
  // Camera at (10, 0, 0) turned to look along -x: the origin is 10 m in front of it.
  const engine::Matrix4x4 cameraToWorld =
      engine::Matrix4x4::TRS({10, 0, 0}, engine::Quaternion::Euler(0, -90, 0), engine::Vector3::One());
  const engine::Frustum f(engine::Matrix4x4::Perspective(60, 1, 0.5f, 50) * cameraToWorld.Inverse());
  EXPECT_EQ(f.Classify(engine::Bounds({0, 0, 0}, {1, 1, 1})), Result::Inside);
  EXPECT_EQ(f.Classify(engine::Bounds({20, 0, 0}, {1, 1, 1})), Result::Outside);  // behind it now
}

}  // namespace
