#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWorld.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

// Writes down every pointer event its object gets, as "enter", "down", ...
class Recorder : public engine::Component,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler {
 public:
  std::vector<std::string> log;
  void OnPointerEnter(const engine::PointerEventData&) override { log.push_back("enter"); }
  void OnPointerExit(const engine::PointerEventData&) override { log.push_back("exit"); }
  void OnPointerDown(const engine::PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(const engine::PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(const engine::PointerEventData&) override { log.push_back("click"); }
};

// Writes down press and drag events.
class DragRecorder : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
 public:
  std::vector<std::string> log;
  engine::Vector2 lastDelta;
  void OnPointerDown(const engine::PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(const engine::PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(const engine::PointerEventData&) override { log.push_back("click"); }
  void OnBeginDrag(const engine::PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(const engine::PointerEventData& d) override {
    log.push_back("drag");
    lastDelta = d.delta;
  }
  void OnEndDrag(const engine::PointerEventData&) override { log.push_back("end"); }
};

class UIRaycast : public test::UiFixture {};
class UIEvents : public test::UiFixture {};

// Top-most first: later siblings over earlier ones, children over parents, a higher-sorted canvas
// over a lower one; not-raycast and inactive graphics let the pointer through.
TEST_F(UIRaycast, HitsTopMostFirstAndSkipsWhatDoesNotCatchPointers) {
  engine::Image* back = ImageBox("Back", {400, 300}, {300, 300});
  engine::Image* child = ImageBox("Child", {150, 150}, {100, 100}, &back->Owner());  // window 350..450
  engine::Image* front = ImageBox("Front", {420, 320}, {100, 100});
  engine::Image* glass = ImageBox("Glass", {400, 300}, {300, 300});
  glass->raycastTarget = false;
  engine::Image* hidden = ImageBox("Hidden", {400, 300}, {300, 300});
  hidden->Owner().SetActive(false);
  // A canvas inside the first one is a root of its own (its graphics are hit once, by its order).
  engine::SceneObject* overlayRoot = ctx.Create("Overlay", root);
  overlayRoot->AddComponent<engine::RectTransform>();
  engine::Canvas* overlay = overlayRoot->AddComponent<engine::Canvas>();
  overlay->referenceResolution = {800, 600};
  overlay->sortOrder = 5;
  engine::Image* popup = ImageBox("Popup", {400, 300}, {40, 40}, overlayRoot);

  struct Case {
    const char* what;
    engine::Vector2 point;
    std::vector<engine::Graphic*> expected;
  };
  const Case cases[] = {
      {"all three of the first canvas under the overlay", {400, 300}, {popup, front, child, back}},
      {"front and back, outside the popup", {460, 360}, {front, back}},
      {"child over back only", {360, 260}, {child, back}},
      {"back alone at its corner", {260, 160}, {back}},
      {"nothing outside everything", {10, 10}, {}},
  };
  std::vector<engine::Graphic*> hits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::UiWorld::Get().RaycastAll(c.point, hits);
    EXPECT_EQ(hits, c.expected);
  }
  // Raised above its siblings, the first canvas's back image now covers the others.
  back->Owner().SetParent(nullptr);
  back->Owner().SetParent(root);
  engine::UiWorld::Get().RaycastAll({460, 360}, hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), back);
}

struct SequenceCase {
  const char* what;
  std::vector<test::UiPointer> frames;  // the mouse, one entry per frame
  std::vector<std::string> events;
  int clicks;
};

// The button spans window x 350..450, y 250..350.
TEST_F(UIEvents, PointerSequencesOnAButton) {
  const std::vector<SequenceCase> cases = {
      {"press and release inside",
       {{-1, 400, 300, 'd'}, {-1, 405, 300, 'u'}},
       {"enter", "down", "up", "click"},
       1},
      {"press, slide off, release outside",
       {{-1, 400, 300, 'd'}, {-1, 500, 300, 'h'}, {-1, 500, 300, 'u'}},
       {"enter", "down", "exit", "up"},
       0},
      {"press, slide off and back, release inside",
       {{-1, 400, 300, 'd'}, {-1, 500, 300, 'h'}, {-1, 400, 300, 'u'}},
       {"enter", "down", "exit", "enter", "up", "click"},
       1},
      {"press outside, slide on, release inside",
       {{-1, 200, 300, 'd'}, {-1, 400, 300, 'h'}, {-1, 400, 300, 'u'}},
       {"enter"},
       0},
      {"hover in and out without pressing", {{-1, 400, 300, 'o'}, {-1, 100, 100, 'o'}}, {"enter", "exit"}, 0},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::SceneObject* o = Box("Button", {400, 300}, {100, 100});
    o->AddComponent<engine::Image>();
    engine::Button* button = o->AddComponent<engine::Button>();
    Recorder* recorder = o->AddComponent<Recorder>();
    int clicks = 0;
    button->onClick.Add([&clicks] { ++clicks; });
    Frame({{-1, 10, 10, 'o'}});  // the mouse starts away from the button
    for (const P& p : c.frames) Frame({p});
    EXPECT_EQ(recorder->log, c.events);
    EXPECT_EQ(clicks, c.clicks);
    ctx.runtime.DestroyImmediate(o);
  }
}

// A drag starts once the pointer has moved the threshold (6 px) from where it went down, reports
// each move, ends on release and rules out the click.
TEST_F(UIEvents, DragBeginsPastThresholdAndEndsOnReleaseWithoutClick) {
  engine::SceneObject* o = Box("Knob", {400, 300}, {100, 100});
  o->AddComponent<engine::Image>();
  DragRecorder* r = o->AddComponent<DragRecorder>();
  Frame({{0, 400, 300, 'd'}});
  Frame({{0, 403, 300, 'h'}});  // 3 px: still a press
  EXPECT_EQ(r->log, (std::vector<std::string>{"down"}));
  Frame({{0, 420, 300, 'h'}});
  Frame({{0, 420, 300, 'h'}});  // no motion, no drag event
  Frame({{0, 430, 305, 'u'}});
  EXPECT_EQ(r->log, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}));
  EXPECT_EQ(r->lastDelta, (engine::Vector2{10, 5}));
}

// A press on a label inside a button goes to the button; a not-interactable button blocks but
// does not click.
TEST_F(UIEvents, PressBubblesToAncestorAndDisabledButtonDoesNotClick) {
  engine::SceneObject* o = Box("Button", {400, 300}, {100, 100});
  o->AddComponent<engine::Image>();
  engine::Button* button = o->AddComponent<engine::Button>();
  ImageBox("Icon", {50, 50}, {20, 20}, o);  // raycast target in the button's middle
  int clicks = 0;
  button->onClick.Add([&clicks] { ++clicks; });
  Frame({{-1, 400, 300, 'd'}});
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(button->CurrentState(), engine::Selectable::State::Pressed);
  Frame({{-1, 400, 300, 'u'}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->CurrentState(), engine::Selectable::State::Highlighted);

  button->interactable = false;
  Frame({{-1, 400, 300, 'd'}});
  Frame({{-1, 400, 300, 'u'}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->CurrentState(), engine::Selectable::State::Disabled);
  EXPECT_EQ(events->Hovered(-1), o->FindChild("Icon"));  // still caught by the button's parts
}

// Two fingers on two buttons press both; each release clicks its own button only.
TEST_F(UIEvents, TwoFingersPressTwoButtonsIndependently) {
  engine::Button* buttons[2];
  int clicks[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    engine::SceneObject* o = Box("Button", {200.0f + 400.0f * static_cast<float>(i), 300}, {100, 100});
    o->AddComponent<engine::Image>();
    buttons[i] = o->AddComponent<engine::Button>();
    buttons[i]->onClick.Add([&clicks, i] { ++clicks[i]; });
  }
  Frame({{0, 200, 300, 'd'}});
  Frame({{0, 202, 300, 'h'}, {1, 600, 300, 'd'}});
  EXPECT_TRUE(buttons[0]->IsPressed());
  EXPECT_TRUE(buttons[1]->IsPressed());
  EXPECT_EQ(events->Pressed(0), &buttons[0]->Owner());
  EXPECT_EQ(events->Pressed(1), &buttons[1]->Owner());
  Frame({{0, 202, 300, 'u'}, {1, 600, 300, 'h'}});
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 0);
  EXPECT_FALSE(buttons[0]->IsPressed());
  EXPECT_TRUE(buttons[1]->IsPressed());
  // Finger 1 slides onto button 0 and lifts there: neither button clicks.
  Frame({{1, 200, 300, 'h'}});
  Frame({{1, 200, 300, 'u'}});
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 0);
  EXPECT_FALSE(buttons[1]->IsPressed());
  // A finger that vanishes without a release lets go and clicks nothing.
  Frame({{2, 600, 300, 'd'}});
  EXPECT_TRUE(buttons[1]->IsPressed());
  Frame({});
  EXPECT_FALSE(buttons[1]->IsPressed());
  EXPECT_EQ(clicks[1], 0);
}

}  // namespace
