#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWorld.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::FillMethod;

struct Extents {
  float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f, uMax = -1e9f;
};

// Vertex extents relative to a point (the image's centre).
Extents Measure(const std::vector<engine::UiVertex>& vertices, engine::Vector2 origin) {
  Extents e;
  for (const engine::UiVertex& v : vertices) {
    e.xMin = std::min(e.xMin, v.x - origin.x);
    e.xMax = std::max(e.xMax, v.x - origin.x);
    e.yMin = std::min(e.yMin, v.y - origin.y);
    e.yMax = std::max(e.yMax, v.y - origin.y);
    e.uMax = std::max(e.uMax, v.u);
  }
  return e;
}

class UIGeometry : public test::UiFixture {};

struct FillCase {
  const char* what;
  FillMethod method;
  float amount;
  int origin;
  bool clockwise;
  size_t vertices;
  float xMin, yMin, xMax, yMax;  // from the centre of a 100x100 image
};

TEST_F(UIGeometry, FillAmountCutsTheExpectedExtents) {
  const FillCase cases[] = {
      // The whole rect: one quad.
      {"no fill", FillMethod::None, 0.3f, 0, true, 6, -50, -50, 50, 50},
      // 30% from the left / from the right.
      {"horizontal from left", FillMethod::Horizontal, 0.3f, 0, true, 6, -50, -50, -20, 50},
      {"horizontal from right", FillMethod::Horizontal, 0.3f, 1, true, 6, 20, -50, 50, 50},
      // 25% from the bottom / from the top.
      {"vertical from bottom", FillMethod::Vertical, 0.25f, 0, true, 6, -50, -50, 50, -25},
      {"vertical from top", FillMethod::Vertical, 0.25f, 1, true, 6, -50, 25, 50, 50},
      // A quarter turn clockwise from the bottom sweeps the bottom-left quadrant (two triangles:
      // bottom middle to the corner, the corner to the left middle).
      {"radial quarter clockwise", FillMethod::Radial360, 0.25f, 0, true, 6, -50, -50, 0, 0},
      {"radial quarter counter-clockwise", FillMethod::Radial360, 0.25f, 0, false, 6, 0, -50, 50, 0},
      // Half a turn from the bottom, clockwise: the left half (to the corner, up the side, to the top).
      {"radial half", FillMethod::Radial360, 0.5f, 0, true, 9, -50, -50, 0, 50},
      // An eighth from the top, clockwise: the top middle to the top-right corner.
      {"radial eighth from top", FillMethod::Radial360, 0.125f, 2, true, 3, 0, 0, 50, 50},
      // Full circle from the left: 45, 90, 90, 90, 45 degrees between corners, the whole rect.
      {"radial full", FillMethod::Radial360, 1.0f, 3, true, 15, -50, -50, 50, 50},
  };
  engine::Image* image = ImageBox("Gauge", {400, 300}, {100, 100});
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    image->fillMethod = c.method;
    image->fillAmount = c.amount;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    engine::UiWorld::Get().Refresh();
    const std::vector<engine::UiVertex>& v = image->Vertices();
    ASSERT_EQ(v.size(), c.vertices);
    const Extents e = Measure(v, {400, 300});
    EXPECT_NEAR(e.xMin, c.xMin, 1e-3f);
    EXPECT_NEAR(e.yMin, c.yMin, 1e-3f);
    EXPECT_NEAR(e.xMax, c.xMax, 1e-3f);
    EXPECT_NEAR(e.yMax, c.yMax, 1e-3f);
  }
  // The texture is cut with the rect, not squeezed; nothing at all is drawn at zero.
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 0.3f;
  image->fillOrigin = 0;
  engine::UiWorld::Get().Refresh();
  EXPECT_NEAR(Measure(image->Vertices(), {400, 300}).uMax, 0.3f, 1e-6f);
  image->fillAmount = 0.0f;
  engine::UiWorld::Get().Refresh();
  EXPECT_TRUE(image->Vertices().empty());
}

// Only what changed is rebuilt, and a quiet frame rebuilds nothing.
TEST_F(UIGeometry, RebuildsOnlyWhatChanged) {
  engine::Image* parent = ImageBox("Parent", {400, 300}, {300, 300});
  engine::Image* child = ImageBox("Child", {150, 150}, {50, 50}, &parent->Owner());
  engine::Image* other = ImageBox("Other", {100, 100}, {50, 50});
  engine::UiWorld& ui = engine::UiWorld::Get();
  ui.Refresh();
  const uint64_t version = canvas->GeometryVersion();
  ui.Refresh();
  EXPECT_EQ(canvas->LastRebuildCount(), 0);
  EXPECT_EQ(canvas->GeometryVersion(), version);

  other->color = engine::Color::Red();
  ui.Refresh();
  EXPECT_EQ(canvas->LastRebuildCount(), 1);
  EXPECT_GT(canvas->GeometryVersion(), version);

  // Moving the parent moves (and so rebuilds) its child too, not its neighbour.
  const int otherBefore = other->RebuildCount();
  parent->Owner().GetComponent<engine::RectTransform>()->anchoredPosition.x += 10.0f;
  ui.Refresh();
  EXPECT_EQ(canvas->LastRebuildCount(), 2);
  EXPECT_EQ(other->RebuildCount(), otherBefore);
  // The parent's left edge is now 410 - 150 = 260; the child's centre 150 in from it, its left edge 25 less.
  EXPECT_EQ(child->Vertices().front().x, 385.0f);

  // A new screen size lays everything out again.
  engine::UiWorld::SetScreenSize(1600, 1200);
  ui.Refresh();
  EXPECT_EQ(canvas->LastRebuildCount(), 3);
}

// Text lays out inside its rect: wrapped into lines at spaces, aligned to the chosen side.
TEST_F(UIGeometry, TextWrapsAndAligns) {
  engine::SceneObject* o = Box("Label", {400, 300}, {120, 200});  // x 340..460
  engine::Text* text = o->AddComponent<engine::Text>();
  if (!text->Font()) GTEST_SKIP() << "no default font on this machine";
  text->text = "wide wide wide";
  text->fontSize = 30.0f;
  text->alignment = engine::TextAnchor::UpperRight;
  engine::UiWorld::Get().Refresh();
  EXPECT_GT(text->LineCount(), 1);
  const Extents wrapped = Measure(text->Vertices(), {0, 0});
  EXPECT_LE(wrapped.xMax, 460.5f);
  EXPECT_GT(wrapped.xMax, 450.0f);  // right-aligned: ends at the right edge (less the last glyph's bearing)
  EXPECT_GT(wrapped.yMax, 380.0f);  // upper: starts at the top (400)
  EXPECT_LE(wrapped.yMax, 400.5f);
  text->wrap = false;
  text->alignment = engine::TextAnchor::LowerLeft;
  engine::UiWorld::Get().Refresh();
  EXPECT_EQ(text->LineCount(), 1);
  const Extents line = Measure(text->Vertices(), {0, 0});
  EXPECT_LT(line.xMin, 345.0f);
  EXPECT_GT(line.xMax, 460.0f);  // one line overflows the narrow rect
  EXPECT_LT(line.yMin, 215.0f);  // lower: at the bottom (200), descenders below the baseline
}

// A readout that gains digits in place (the speed passing 99, 999) keeps its vertex buffer: the
// geometry is rebuilt without growing it, so a moving dashboard allocates nothing.
TEST_F(UIGeometry, TextGainingDigitsKeepsItsVertexBuffer) {
  engine::SceneObject* o = Box("Speed", {400, 300}, {200, 60});
  engine::Text* text = o->AddComponent<engine::Text>();
  if (!text->Font()) GTEST_SKIP() << "no default font on this machine";
  text->wrap = false;
  text->fontSize = 30.0f;
  text->text = "9";
  engine::UiWorld::Get().Refresh();
  ASSERT_EQ(text->Vertices().size(), 6u);
  const engine::UiVertex* buffer = text->Vertices().data();
  for (const char* shown : {"99", "100", "1000", "12345678"}) {
    SCOPED_TRACE(shown);
    text->text = shown;
    engine::UiWorld::Get().Refresh();
    EXPECT_EQ(text->Vertices().size(), 6 * std::string(shown).size());
    EXPECT_EQ(text->Vertices().data(), buffer) << "the vertex buffer grew";
  }
}

// The renderer gets the UI as runs that share a texture: elements apart from each other join the
// run of their texture, an element over one of another texture has to come after it.
TEST_F(UIGeometry, RendererDrawsRunsPerTextureKeepingOverlapsInOrder) {
  engine::HeadlessRenderer renderer(800, 600);
  ctx.runtime.AddSystem(&renderer);
  auto* tex = ctx.assets.Add("ui/icon.png", std::make_unique<engine::Texture>());
  ASSERT_TRUE(tex->SetPixels(1, 1, {255, 255, 255, 255}));
  ImageBox("A", {100, 100}, {50, 50});
  ImageBox("B", {200, 100}, {50, 50});
  ImageBox("C", {300, 100}, {50, 50})->texture = tex;
  engine::Image* d = ImageBox("D", {400, 100}, {50, 50});
  ctx.Step();
  EXPECT_EQ(renderer.Stats().uiDrawCalls, 2);  // A, B, D plain; C textured
  EXPECT_EQ(renderer.Stats().uiVertices, 24);
  // D moved half over C: plain A and B, then textured C, then D on top of it.
  d->Owner().GetComponent<engine::RectTransform>()->anchoredPosition = {320, 100};
  ctx.Step();
  EXPECT_EQ(renderer.Stats().uiDrawCalls, 3);
  const engine::UiDrawList* list = engine::UiWorld::Get().BuildUiDrawList(800, 600);
  ASSERT_EQ(list->batches.size(), 3u);
  EXPECT_EQ(list->batches[1].texture, tex);
  EXPECT_EQ(list->vertices[static_cast<size_t>(list->batches[2].firstVertex)].x, 295.0f);  // D's left edge
  ctx.runtime.RemoveSystem(&renderer);
}

}  // namespace
