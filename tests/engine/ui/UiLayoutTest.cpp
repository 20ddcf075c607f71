#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiWorld.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Vector2;

struct LayoutCase {
  const char* what;
  int screenW, screenH;
  float match;
  Vector2 anchorMin, anchorMax, pivot, position, size;
  float xMin, yMin, xMax, yMax;  // expected window pixels
};

class UILayout : public test::UiFixture {};

// Canvas reference 800x600; expected rects worked out by hand.
TEST_F(UILayout, AnchorsAndCanvasScalingPlaceRectsInWindowPixels) {
  const LayoutCase cases[] = {
      // Pinned to the top-left corner, at the reference size: scale 1.
      {"top-left at reference",
       800,
       600,
       0.0f,
       {0, 1},
       {0, 1},
       {0, 1},
       {10, -20},
       {100, 50},
       10,
       530,
       110,
       580},
      // Twice as wide, matching width: scale 2, canvas 800x300 units.
      {"wide, match width", 1600, 600, 0.0f, {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, 20, 460, 220, 560},
      // Twice as wide, matching height: scale 1, canvas 1600x600 units.
      {"wide, match height",
       1600,
       600,
       1.0f,
       {0, 1},
       {0, 1},
       {0, 1},
       {10, -20},
       {100, 50},
       10,
       530,
       110,
       580},
      // Half way in log space: scale sqrt(2); canvas 1131.37 x 424.26 units.
      {"wide, match half",
       1600,
       600,
       0.5f,
       {0, 1},
       {0, 1},
       {0, 1},
       {10, -20},
       {100, 50},
       14.142f,
       501.005f,
       155.563f,
       571.716f},
      // Stretched over the whole canvas, inset 10 / 20 by a negative size delta.
      {"stretch with inset",
       800,
       600,
       0.0f,
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -40},
       10,
       20,
       790,
       580},
      // Stretched across the middle half horizontally, pinned 10 above the bottom.
      {"half-width strip",
       800,
       600,
       0.0f,
       {0.25f, 0},
       {0.75f, 0},
       {0.5f, 0},
       {0, 10},
       {0, 30},
       200,
       10,
       600,
       40},
      // Centre anchor, pivot at the top-right corner.
      {"centre, pivot top-right",
       800,
       600,
       0.0f,
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {1, 1},
       {0, 0},
       {60, 40},
       340,
       260,
       400,
       300},
  };
  engine::RectTransform* rt = ctx.Create("Box", root)->AddComponent<engine::RectTransform>();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::UiWorld::SetScreenSize(c.screenW, c.screenH);
    canvas->matchWidthOrHeight = c.match;
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.size;
    engine::UiWorld::Get().Refresh();
    Vector2 corners[4];
    rt->ScreenCorners(corners);
    EXPECT_NEAR(corners[0].x, c.xMin, 1e-3f);
    EXPECT_NEAR(corners[0].y, c.yMin, 1e-3f);
    EXPECT_NEAR(corners[2].x, c.xMax, 1e-3f);
    EXPECT_NEAR(corners[2].y, c.yMax, 1e-3f);
  }
}

// A child lays out in its parent's rect, and follows when the parent moves, turns or scales.
TEST_F(UILayout, ChildFollowsParentRectRotationAndScale) {
  engine::SceneObject* parent = Box("Parent", {500, 300}, {200, 100});  // window x 400..600, y 250..350
  engine::RectTransform* child = ctx.Create("Child", parent)->AddComponent<engine::RectTransform>();
  child->SetAnchored({1, 1}, {1, 1}, {-10, -10}, {20, 20});
  engine::UiWorld::Get().Refresh();
  Vector2 c[4];
  child->ScreenCorners(c);
  EXPECT_NEAR(c[0].x, 570.0f, 1e-3f);
  EXPECT_NEAR(c[0].y, 320.0f, 1e-3f);
  EXPECT_NEAR(c[2].x, 590.0f, 1e-3f);
  EXPECT_NEAR(c[2].y, 340.0f, 1e-3f);

  // Turned 90 degrees counter-clockwise about its centre (500, 300) and doubled: the child's centre,
  // (80, 30) from the parent's pivot, lands at (500 - 30*2, 300 + 80*2).
  auto* prt = parent->GetComponent<engine::RectTransform>();
  prt->rotation = 90.0f;
  prt->scale = {2.0f, 2.0f};
  engine::UiWorld::Get().Refresh();
  const Vector2 centre = child->ScreenPoint(child->LocalRect().Center());
  EXPECT_NEAR(centre.x, 440.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 460.0f, 1e-3f);
  // Hit tests go through the same turn: the 400x200 parent now stands upright, x 400..600, y 100..500.
  EXPECT_TRUE(prt->ContainsScreenPoint({420, 480}));
  EXPECT_FALSE(prt->ContainsScreenPoint({350, 300}));

  // Moved under the canvas itself, the child pins to the window's top-right corner instead.
  child->Owner().SetParent(root);
  engine::UiWorld::Get().Refresh();
  child->ScreenCorners(c);
  EXPECT_NEAR(c[0].x, 770.0f, 1e-3f);
  EXPECT_NEAR(c[0].y, 570.0f, 1e-3f);
  EXPECT_NEAR(c[2].x, 790.0f, 1e-3f);
  EXPECT_NEAR(c[2].y, 590.0f, 1e-3f);
}

}  // namespace
