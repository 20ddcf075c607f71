// Trails: points laid as the object moves, expiring after their lifetime, gaps when emission pauses,
// the pooling reset, the ring's capacity and the surface normal for skid marks.
#include <gtest/gtest.h>

#include "RenderSceneFixture.h"
#include "engine/render/TrailRenderer.h"

namespace {

class TrailRendererTest : public test::RenderSceneTest {
 protected:
  TrailRendererTest() {
    trail = ctx.Add<engine::TrailRenderer>("trail");
    trail->minVertexDistance = 0.5f;
    trail->lifetime = 1.0f;
  }
  // Moves the object to x and lets the trail look at time t.
  void At(float x, double t) {
    trail->Owner().SetPosition({x, 0, 0});
    trail->Update(t);
  }
  engine::TrailRenderer* trail;
};

TEST_F(TrailRendererTest, LaysPointsEveryMinDistanceAndDropsThemAfterTheLifetime) {
  At(0.0f, 0.0);
  At(0.3f, 0.1);  // too close to the last point
  At(0.6f, 0.2);
  At(1.2f, 0.3);
  ASSERT_EQ(trail->PointCount(), 3);
  EXPECT_FLOAT_EQ(trail->PointAt(0).position.x, 0.0f);
  EXPECT_FLOAT_EQ(trail->PointAt(2).position.x, 1.2f);
  At(1.2f, 1.0);  // the first point is 1 s old now
  ASSERT_EQ(trail->PointCount(), 2);
  EXPECT_FLOAT_EQ(trail->PointAt(0).position.x, 0.6f);
  trail->emitting = false;  // standing still and emitting would lay one point where it stands
  At(1.2f, 2.0);
  EXPECT_EQ(trail->PointCount(), 0);
}

TEST_F(TrailRendererTest, PausedEmissionLeavesAGapAndClearForgetsEverything) {
  At(0.0f, 0.0);
  At(1.0f, 0.1);
  trail->emitting = false;
  At(2.0f, 0.2);
  At(3.0f, 0.3);
  EXPECT_EQ(trail->PointCount(), 2);
  trail->emitting = true;
  At(4.0f, 0.4);
  At(5.0f, 0.5);
  ASSERT_EQ(trail->PointCount(), 4);
  EXPECT_TRUE(trail->PointAt(0).startsStrip);
  EXPECT_FALSE(trail->PointAt(1).startsStrip);
  EXPECT_TRUE(trail->PointAt(2).startsStrip);  // not joined across the pause
  EXPECT_FALSE(trail->PointAt(3).startsStrip);

  // A pooled trail moved far away and re-enabled starts afresh: no streak across the world.
  trail->Owner().SetActive(false);
  trail->Owner().SetPosition({100, 0, 0});
  trail->Owner().SetActive(true);
  EXPECT_EQ(trail->PointCount(), 0);
  At(100.0f, 0.6);
  At(101.0f, 0.7);
  ASSERT_EQ(trail->PointCount(), 2);
  EXPECT_TRUE(trail->PointAt(0).startsStrip);
}

TEST_F(TrailRendererTest, FullRingDropsTheOldestAndPointsKeepTheirNormal) {
  trail->maxPoints = 3;
  trail->lifetime = 100.0f;
  trail->alignment = engine::TrailAlignment::Normal;
  trail->normal = {0, 2, 0};  // normalised when laid
  for (int i = 0; i < 5; ++i) At(static_cast<float>(i), 0.1 * i);
  ASSERT_EQ(trail->PointCount(), 3);
  EXPECT_FLOAT_EQ(trail->PointAt(0).position.x, 2.0f);
  EXPECT_FLOAT_EQ(trail->PointAt(2).position.x, 4.0f);
  EXPECT_EQ(trail->PointAt(2).normal, engine::Vector3::Up());
  trail->normal = {1, 0, 0};  // a wall
  At(5.0f, 0.6);
  EXPECT_EQ(trail->PointAt(2).normal, engine::Vector3::Right());
  EXPECT_EQ(trail->PointAt(1).normal, engine::Vector3::Up());
}

TEST_F(TrailRendererTest, WidthAndColourRunFromStartToEndOverTheLife) {
  trail->startWidth = 0.4f;
  trail->endWidth = 0.0f;
  trail->startColor = {1, 1, 1, 1};
  trail->endColor = {1, 0, 0, 0};
  EXPECT_FLOAT_EQ(trail->WidthAt(0.25f), 0.3f);
  const engine::Color c = trail->ColorAt(0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
}

TEST_F(TrailRendererTest, LateFrameLaysPointsFromTheLoopAndTheRendererCountsSegments) {
  AddCamera({0, 5, -10}, {0, 0, 0});
  trail->lifetime = 10.0f;
  for (int i = 0; i < 4; ++i) {
    trail->Owner().SetPosition({static_cast<float>(i), 0, 0});
    ctx.Step();
  }
  EXPECT_EQ(trail->PointCount(), 4);
  EXPECT_EQ(renderer.Stats().trailSegments, 3);
}

}  // namespace
