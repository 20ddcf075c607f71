// Debug drawers: views that draw their lines afresh for every rendered frame, asked by the renderer
// just before it takes the lines, and not at all once removed.
#include <gtest/gtest.h>

#include "engine/render/Debug.h"
#include "engine/render/HeadlessRenderer.h"
#include "support/SceneTestContext.h"

namespace {

class TwoLines : public engine::Debug::Drawer {
 public:
  void DrawDebug() override {
    ++asked;
    engine::Debug::DrawLine({0, 0, 0}, {1, 0, 0});
    engine::Debug::DrawLine({0, 0, 0}, {0, 1, 0});
  }
  int asked = 0;
};

TEST(RenderDebug, DrawersAreAskedOnceARenderedFrameWhileAdded) {
  engine::Debug::Clear();
  test::SceneTestContext ctx;
  engine::HeadlessRenderer renderer;
  ctx.runtime.AddSystem(&renderer);
  TwoLines drawer;

  ctx.Step(2);
  EXPECT_EQ(drawer.asked, 0);
  EXPECT_EQ(renderer.Stats().debugLines, 0);

  engine::Debug::AddDrawer(drawer);
  engine::Debug::AddDrawer(drawer);  // twice is once
  EXPECT_TRUE(engine::Debug::HasDrawer(drawer));
  ctx.Step(3);
  EXPECT_EQ(drawer.asked, 3);
  EXPECT_EQ(renderer.Stats().debugLines, 2) << "drawn afresh, shown once";
  EXPECT_EQ(engine::Debug::LineCount(), 0u);

  engine::Debug::RemoveDrawer(drawer);
  EXPECT_FALSE(engine::Debug::HasDrawer(drawer));
  ctx.Step(2);
  EXPECT_EQ(drawer.asked, 3);
  EXPECT_EQ(renderer.Stats().debugLines, 0);
  ctx.runtime.RemoveSystem(&renderer);
}

}  // namespace
