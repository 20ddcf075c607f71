// Which renderers count as seen: frustum culling per camera in the headless backend, the main camera,
// world bounds, and what disabling does.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderSceneFixture.h"
#include "engine/render/RenderWorld.h"

namespace {

class RenderVisibility : public test::RenderSceneTest {};

TEST_F(RenderVisibility, InFrontIsVisibleBehindAndBeyondFarAreNot) {
  engine::Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
  cam->farClip = 100;
  engine::MeshRenderer* front = AddBox("front", {0, 0, 10});
  engine::MeshRenderer* behind = AddBox("behind", {0, 0, -10});
  engine::MeshRenderer* far = AddBox("far", {0, 0, 150});
  engine::MeshRenderer* aside = AddBox("aside", {30, 0, 10});
  EXPECT_FALSE(front->IsVisible());  // nothing has rendered yet
  ctx.Step();
  EXPECT_TRUE(front->IsVisible());
  EXPECT_FALSE(behind->IsVisible());
  EXPECT_FALSE(far->IsVisible());
  EXPECT_FALSE(aside->IsVisible());
  EXPECT_EQ(renderer.Stats().visibleRenderers, 1);
  EXPECT_EQ(renderer.Stats().renderers, 4);

  // Turning the camera round swaps the answers in the next frame.
  cam->Owner().SetRotation(engine::Quaternion::Euler(0, 180, 0));
  ctx.Step();
  EXPECT_FALSE(front->IsVisible());
  EXPECT_TRUE(behind->IsVisible());
}

TEST_F(RenderVisibility, AnyCameraCountsAndTheCullingMaskHides) {
  AddCamera({0, 0, 0}, {0, 0, 1});
  engine::Camera* rear = AddCamera({0, 0, 0}, {0, 0, -1}, false);
  engine::MeshRenderer* behind = AddBox("behind", {0, 0, -10});
  engine::MeshRenderer* hidden = AddBox("hidden", {0, 0, 10});
  hidden->Owner().SetLayer(5);
  ctx.Step();
  EXPECT_TRUE(behind->IsVisible());  // the rear camera sees it
  EXPECT_TRUE(hidden->IsVisible());
  // Both cameras drop layer 5.
  for (engine::Camera* c : engine::RenderWorld::Get().cameras)
    c->cullingMask = engine::LayerMask::Everything().Without(5);
  ctx.Step();
  EXPECT_FALSE(hidden->IsVisible());
  rear->SetEnabled(false);
  ctx.Step();
  EXPECT_FALSE(behind->IsVisible());
  EXPECT_EQ(renderer.Stats().cameras, 1);
}

TEST_F(RenderVisibility, DisabledOrWithoutCameraIsNotVisible) {
  engine::Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
  engine::MeshRenderer* r = AddBox("box", {0, 0, 5});
  ctx.Step();
  ASSERT_TRUE(r->IsVisible());
  r->SetEnabled(false);
  EXPECT_FALSE(r->IsVisible());  // at once, not only after the next frame
  r->SetEnabled(true);
  cam->Owner().SetActive(false);
  ctx.Step();
  EXPECT_FALSE(r->IsVisible());
  EXPECT_EQ(renderer.Stats().cameras, 0);
}

TEST_F(RenderVisibility, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  engine::Camera* untagged = AddCamera({0, 0, 0}, {0, 0, 1}, false);
  engine::Camera* first = AddCamera({0, 0, 0}, {0, 0, 1});
  engine::Camera* second = AddCamera({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(engine::Camera::Main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(), second);
  first->SetEnabled(true);  // enabled again: now it comes after the second
  EXPECT_EQ(engine::Camera::Main(), second);
  (void)untagged;
}

TEST_F(RenderVisibility, WorldBoundsFollowRotationAndScale) {
  // A 1 m box turned 45 degrees about y spans the diagonal; a parent scale of 2 doubles it.
  engine::SceneObject* parent = ctx.Create("parent");
  parent->SetLocalScale({2, 2, 2});
  parent->SetPosition({1, 0, 0});
  engine::MeshRenderer* r = AddBox("box", {0, 0, 0});
  r->Owner().SetParent(parent, false);
  r->Owner().SetLocalPosition({0, 1, 0});
  r->Owner().SetLocalRotation(engine::Quaternion::Euler(0, 45, 0));
  const engine::Bounds b = r->Bounds();
  const float half = std::sqrt(2.0f) / 2.0f * 2.0f;  // half the diagonal of a 2 m square
  EXPECT_NEAR(b.center.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.center.y, 2.0f, 1e-5f);
  EXPECT_NEAR(b.extents.x, half, 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, half, 1e-5f);
}

TEST_F(RenderVisibility, ABoxStraddlingTheEdgeOfTheViewCounts) {
  AddCamera({0, 0, 0}, {0, 0, 1});
  // 60 degree vertical view, 16:9: at 10 m the view reaches 10 * tan(30) * 16/9 = 10.26 m sideways.
  engine::MeshRenderer* edge = AddBox("edge", {10.6f, 0, 10});  // spans 10.1 .. 11.1
  // At its near face (z = 9.5) the view reaches 9.75 m and at its far face (10.5) 10.78 m.
  engine::MeshRenderer* past = AddBox("past", {11.5f, 0, 10});  // spans 11.0 .. 12.0
  ctx.Step();
  EXPECT_TRUE(edge->IsVisible());
  EXPECT_FALSE(past->IsVisible());
}

}  // namespace
