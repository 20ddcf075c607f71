#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/SceneBuilder.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

class UIControls : public test::UiFixture {
 protected:
  // A slider whose track spans window x 200..600 (y 280..320) with a fill area stretched over it.
  engine::Slider* MakeSlider(float min, float max, bool whole) {
    engine::SceneObject* o = Box("Slider", {400, 300}, {400, 40});
    o->AddComponent<engine::Image>();
    engine::SceneObject* area = ctx.Create("Fill Area", o);
    area->AddComponent<engine::RectTransform>()->Stretch();
    engine::SceneObject* fill = ctx.Create("Fill", area);
    fillRect = fill->AddComponent<engine::RectTransform>();
    fillRect->Stretch();
    fill->AddComponent<engine::Image>();
    engine::Slider* s = o->AddComponent<engine::Slider>();
    s->minValue = min;
    s->maxValue = max;
    s->wholeNumbers = whole;
    s->fillRect = fillRect;
    s->SetValue(min);
    s->onValueChanged.Add([this](float v) { changes.push_back(v); });
    return s;
  }
  engine::RectTransform* fillRect = nullptr;
  std::vector<float> changes;
};

struct DragCase {
  const char* what;
  float min, max;
  bool whole;
  std::vector<float> xs;  // pointer x per frame: down, drags..., up at the last
  float expected;
};

TEST_F(UIControls, SliderFollowsDragClampsAndRounds) {
  const std::vector<DragCase> cases = {
      // Down at 25% of the track, dragged to 75%: 0..10 reads 7.5.
      {"drag follows", 0, 10, false, {300, 400, 500}, 7.5f},
      // Dragged past the right end and beyond: clamped to the max.
      {"clamped at the top", 0, 10, false, {300, 700, 900}, 10.0f},
      // Dragged past the left end: clamped to the min of a range that does not start at 0.
      {"clamped at the bottom", -5, 5, false, {500, 100}, -5.0f},
      // 37% of 0..10 is 3.7: whole numbers round it to 4.
      {"whole numbers", 0, 10, true, {300, 348}, 4.0f},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Slider* s = MakeSlider(c.min, c.max, c.whole);
    changes.clear();
    for (size_t i = 0; i < c.xs.size(); ++i)
      Frame({{-1, c.xs[i], 300, i == 0 ? 'd' : i + 1 == c.xs.size() ? 'u' : 'h'}});
    EXPECT_NEAR(s->value, c.expected, 1e-4f);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back(), c.expected, 1e-4f);
    // The fill reaches the value's place on the track.
    EXPECT_NEAR(fillRect->anchorMax.x, (c.expected - c.min) / (c.max - c.min), 1e-4f);
    ctx.runtime.DestroyImmediate(&s->Owner());
  }
}

// Setting the value it already has tells no one; a value written out of range is pulled back.
TEST_F(UIControls, SliderNotifiesOnlyOnChange) {
  engine::Slider* s = MakeSlider(0, 1, false);
  changes.clear();
  s->SetValue(0.0f);
  EXPECT_TRUE(changes.empty());
  s->SetValue(3.0f);
  EXPECT_EQ(changes, std::vector<float>{1.0f});
}

// The drop-down opens a list on a click; clicking an item chooses it and closes the list.
TEST_F(UIControls, DropdownOpensListAndClickSelectsAndCloses) {
  engine::SceneObject* o = Box("Dropdown", {400, 400}, {200, 40});  // window y 380..420
  o->AddComponent<engine::Image>();
  engine::SceneObject* caption = ctx.Create("Caption", o);
  caption->AddComponent<engine::RectTransform>()->Stretch();
  engine::Dropdown* d = o->AddComponent<engine::Dropdown>();
  d->options = {"Low", "Medium", "High"};
  d->captionText = caption->AddComponent<engine::Text>();
  d->itemHeight = 30.0f;
  std::vector<int> chosen;
  d->onValueChanged.Add([&chosen](int v) { chosen.push_back(v); });

  Frame({{-1, 400, 400, 'd'}});
  Frame({{-1, 400, 400, 'u'}});
  ASSERT_TRUE(d->IsExpanded());
  ASSERT_EQ(d->List()->ChildCount(), 3u);
  // Items hang below the control, 30 apart and 28 tall: "High" spans y 292..320.
  Frame({{-1, 400, 305, 'd'}});
  Frame({{-1, 400, 305, 'u'}});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value, 2);
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(d->captionText->text, "High");

  // Closed, the list no longer catches the pointer: a click where "Medium" was (y 322..350) does nothing.
  Frame({{-1, 400, 365, 'd'}});
  Frame({{-1, 400, 365, 'u'}});
  EXPECT_EQ(d->value, 2);
  // Opened and clicked on the control again: closes without a change.
  Frame({{-1, 400, 400, 'd'}});
  Frame({{-1, 400, 400, 'u'}});
  Frame({{-1, 400, 400, 'd'}});
  Frame({{-1, 400, 400, 'u'}});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(chosen.size(), 1u);
}

// Scene files can build every control: each type and a few of its fields are in the registry.
TEST(UITypes, EveryComponentRegistersWithItsFields) {
  engine::RegisterUiTypes();
  const engine::TypeRegistry& r = engine::TypeRegistry::Global();
  const struct {
    const char* type;
    const char* field;
  } rows[] = {{"RectTransform", "anchorMin"},  {"Canvas", "matchWidthOrHeight"},
              {"Image", "fillAmount"},         {"Image", "color"},
              {"Text", "alignment"},           {"Button", "pressedColor"},
              {"Slider", "wholeNumbers"},      {"Dropdown", "options"},
              {"EventSystem", "dragThreshold"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const engine::TypeInfo* t = r.Find(row.type);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->FindField(row.field), nullptr) << row.field;
  }
}

}  // namespace

namespace {

// A canvas written in a scene file builds and works like one made in code.
TEST(UITypes, SceneFileBuildsAWorkingCanvas) {
  engine::RegisterUiTypes();
  test::SceneTestContext ctx;
  engine::UiWorld::SetScreenSize(800, 600);
  const char* text = R"({"format": 1, "objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Canvas", "components": [
       {"type": "RectTransform"},
       {"type": "Canvas", "fields": {"referenceResolution": [800, 600], "matchWidthOrHeight": 0.5}}],
     "children": [
       {"name": "Gauge", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 100],
                                              "sizeDelta": [50, 50]}},
          {"type": "Image", "fields": {"fillMethod": "Radial360", "fillAmount": 0.25, "color": "#ff0000"}}]},
       {"name": "Title", "components": [{"type": "RectTransform"},
                                        {"type": "Text", "fields": {"text": "Hi", "alignment": "UpperLeft"}}]},
       {"name": "Volume", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [400, 40]}},
          {"type": "Image"},
          {"type": "Slider", "fields": {"value": 0.5, "fillRect": {"ref": "fill", "component": "RectTransform"}}}],
        "children": [{"name": "Fill", "id": "fill", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Image"}]}]}]}]})";
  ASSERT_TRUE(engine::SceneBuilder::LoadText(ctx.Scene(), "ui.json", text, &ctx.assets));
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << (ctx.log.Records().empty() ? "" : ctx.log.Records().front().message);
  ctx.Step();
  auto* gauge = ctx.Scene().Find("Canvas/Gauge")->GetComponent<engine::Image>();
  EXPECT_EQ(gauge->fillMethod, engine::FillMethod::Radial360);
  EXPECT_EQ(gauge->Vertices().size(), 6u);  // a quarter sweep: two triangles
  EXPECT_EQ(ctx.Scene().Find("Canvas/Title")->GetComponent<engine::Text>()->alignment,
            engine::TextAnchor::UpperLeft);
  auto* slider = ctx.Scene().Find("Canvas/Volume")->GetComponent<engine::Slider>();
  auto* fill = ctx.Scene().Find("Canvas/Volume/Fill")->GetComponent<engine::RectTransform>();
  ASSERT_EQ(slider->fillRect.Get(), fill);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
  // The track spans x 200..600 in the middle of the window: a press at 500 is 75%.
  engine::PointerInput press;
  press.position = {500, 300};
  press.held = press.pressed = true;
  engine::EventSystem::Current()->Process(&press, 1);
  EXPECT_FLOAT_EQ(slider->value, 0.75f);
  engine::UiWorld::SetScreenSize(0, 0);
}

}  // namespace
