// The small widgets: the fading hint, the frame-rate readout, the quality and frame-cap switches, the
// thumb stick and the buttons drawer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/assets/QualitySettings.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/SceneTestContext.h"
#include "ui/DisappearingText.h"
#include "ui/FPSCounter.h"
#include "ui/MobileButtonsPanel.h"
#include "ui/MobileStickUI.h"
#include "ui/QualitySwitch.h"
#include "ui/TargetFrameSwitch.h"

namespace {

// Gives each test its own scene and an empty preference file. The store, the platform flag, the
// frame cap and the quality levels are global, so the destructor puts them back for the next test.
// The scene member outlives the destructor's body, which is why the current store is set to null
// before the store is freed.
class Widgets : public ::testing::Test {
 protected:
  Widgets()
      : path_(std::filesystem::temp_directory_path() /
              ("zavrin-widgets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json")) {
    Zavrin::RegisterGameTypes();
    std::filesystem::remove(path_);
    prefs = std::make_unique<engine::PreferenceStore>(path_.string());
    engine::PreferenceStore::SetCurrent(prefs.get());
  }
  ~Widgets() override {
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs.reset();
    std::filesystem::remove(path_);
    engine::Application::SetMobilePlatform(false);
    engine::Application::SetTargetFrameRate(60);
    engine::QualitySettings::UseBuiltIn();
  }

  test::SceneTestContext ctx;
  std::unique_ptr<engine::PreferenceStore> prefs;

 private:
  std::filesystem::path path_;
};

// --- DisappearingText ---------------------------------------------------------------------------------

struct Hint {
  // Borrowed pointers; the scene in ctx owns all three components.
  Zavrin::DisappearingText* hint;
  engine::WorldText* text;
  engine::BoxCollider* passer;
};

// The label is a child of the hint's object. Its three colour channels differ, so a test can tell
// a fade of alpha alone from a change to the whole colour. The collider is only an argument for
// the trigger methods, which the tests call directly instead of moving a body through the hint.
Hint MakeHint(test::SceneTestContext& ctx, Zavrin::DisappearAction action) {
  ctx.runtime.BeginConstruction();
  engine::SceneObject* o = ctx.Create("hint");
  auto* hint = o->AddComponent<Zavrin::DisappearingText>();
  auto* text = ctx.Create("label", o)->AddComponent<engine::WorldText>();
  text->color = {1, 0.5f, 0.25f, 1};
  hint->Text = text;
  hint->Action = action;
  auto* passer = ctx.Add<engine::BoxCollider>("car");
  ctx.runtime.EndConstruction();
  return {hint, text, passer};
}

TEST_F(Widgets, HintFadesOverItsTimeThenGoes) {
  Hint h = MakeHint(ctx, Zavrin::DisappearAction::OnEnter);
  // This reference turns false once the label is destroyed, while h.text would dangle, so the last
  // check reads only the reference.
  engine::Ref<engine::SceneObject> label(&h.text->Owner());
  ctx.Step();
  h.hint->OnTriggerEnter(*h.passer);  // between frames: the fade's first step takes the last frame's 0.02 s
  // The trigger's own step and these 74 make 75 steps of 0.02 s, half of the 3 s fade, so alpha is
  // 0.5.
  ctx.Step(74);                       // 1.5 s in all
  EXPECT_NEAR(h.text->color.a, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(h.text->color.r, 1);  // only the alpha fades
  EXPECT_FLOAT_EQ(h.text->color.g, 0.5f);
  // 147 steps make 2.94 s, leaving 0.06 of 3 s, so alpha is 0.02.
  ctx.Step(72);
  EXPECT_TRUE(label) << "still there at 2.94 s";
  EXPECT_NEAR(h.text->color.a, 0.02f, 1e-4f);
  // 152 steps make 3.04 s, two steps past the end, so rounding in the summed time cannot decide
  // the result.
  ctx.Step(5);
  EXPECT_FALSE(label) << "gone after 3 s";
}

TEST_F(Widgets, HintOnExitIgnoresEnteringAndASecondCrossingDoesNotRestart) {
  Hint h = MakeHint(ctx, Zavrin::DisappearAction::OnExit);
  h.hint->OnTriggerEnter(*h.passer);
  ctx.Step(10);
  EXPECT_FLOAT_EQ(h.text->color.a, 1) << "entering does nothing";
  h.hint->OnTriggerExit(*h.passer);
  ctx.Step(20);
  // After about 0.4 s alpha is near 0.86. A restart would lift it back towards 1, so the later
  // check for a lower value would catch it.
  const float fading = h.text->color.a;
  EXPECT_LT(fading, 1);
  h.hint->OnTriggerEnter(*h.passer);
  h.hint->OnTriggerExit(*h.passer);  // crossing again mid-fade
  ctx.Step();
  EXPECT_LT(h.text->color.a, fading) << "the fade went on instead of starting over";
}

// --- FPSCounter -----------------------------------------------------------------------------------------

TEST_F(Widgets, FrameCounterShowsFramesPerRealSecondAndStopsWhilePaused) {
  ctx.runtime.BeginConstruction();
  engine::SceneObject* o = ctx.Create("fps");
  auto* label = o->AddComponent<engine::Text>();
  auto* counter = o->AddComponent<Zavrin::FPSCounter>();
  ctx.runtime.EndConstruction();
  for (int i = 0; i < 40; ++i) ctx.Frame(0.025);  // 40 fps: 12 frames fill 0.3 s, the 13th reads
  EXPECT_EQ(label->text, "40");
  // A marker the counter would overwrite. The next frame falls between two readings, so the marker
  // has to survive.
  label->text = "-";
  ctx.Frame(0.025);
  EXPECT_EQ(label->text, "-") << "rewritten only once per UpdateTime";

  engine::Time::SetTimeScale(0.5f);  // slow motion still reads real frames per second
  // These 80 frames last 2 s of real time but 1 s of scaled time, so a counter using scaled time
  // would show 80 here.
  for (int i = 0; i < 80; ++i) ctx.Frame(0.025);
  EXPECT_EQ(label->text, "40");
  engine::Time::SetTimeScale(0);
  label->text = "paused";
  // 2.5 s of real time spans eight update periods, so a counter that kept running would have
  // replaced the text.
  for (int i = 0; i < 100; ++i) ctx.Frame(0.025);
  EXPECT_EQ(label->text, "paused");
  // ~Widgets does not reset the time scale, so the test does it here.
  engine::Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(counter->UpdateTime, 0.3f);
}

// --- QualitySwitch ----------------------------------------------------------------------------------------

class QualityLevels : public Widgets {
 protected:
  // The default is the middle of three levels, index 1, so it cannot be mistaken for a plain zero.
  // ~Widgets goes back to the built-in levels.
  QualityLevels() {
    std::string error;
    EXPECT_TRUE(engine::QualitySettings::LoadFromText(
        R"({"default": "Mid", "levels": [{"name": "Fast"}, {"name": "Mid"}, {"name": "Best"}]})", error))
        << error;
  }
  // The switch applies the stored level when it starts, and the step here lets it start, so a test
  // must write the preference before calling this. Despite its name, CurrentFpsText holds the
  // quality caption.
  Zavrin::QualitySwitch* MakeSwitch() {
    ctx.runtime.BeginConstruction();
    auto* button = ctx.Add<Zavrin::QualitySwitch>("quality");
    button->CurrentFpsText = ctx.Add<engine::Text>("caption");
    ctx.runtime.EndConstruction();
    ctx.Step();
    return button;
  }
};

TEST_F(QualityLevels, FirstStartKeepsTheEnginesLevel) {
  Zavrin::QualitySwitch* button = MakeSwitch();
  EXPECT_EQ(engine::QualitySettings::CurrentIndex(), 1);
  EXPECT_EQ(button->CurrentFpsText->text, "Quality: Mid");
  EXPECT_FALSE(prefs->HasKey("Quality")) << "nothing stored until a click";
}

TEST_F(QualityLevels, ClicksCycleStoreAndApplyTheLevel) {
  struct Case {
    int stored;
    int afterClick;
    const char* caption;
  };
  const Case cases[] = {
      {0, 1, "Quality: Mid"}, {2, 0, "Quality: Fast"},  // the last wraps to the first
  };
  for (const Case& c : cases) {
    // Replaces the level stored by the previous pass's click. With three levels a click on 0 gives
    // 1, and a click on 2 goes back to 0.
    prefs->SetInt("Quality", c.stored);
    Zavrin::QualitySwitch* button = MakeSwitch();
    EXPECT_EQ(engine::QualitySettings::CurrentIndex(), c.stored) << "the stored level applied at start";
    button->OnPointerClick({});
    // The fallback of -1 keeps a missing key from passing as level 0.
    EXPECT_EQ(prefs->GetInt("Quality", -1), c.afterClick);
    EXPECT_EQ(engine::QualitySettings::CurrentIndex(), c.afterClick);
    EXPECT_EQ(button->CurrentFpsText->text, c.caption);
  }
}

// --- TargetFrameSwitch ------------------------------------------------------------------------------------

TEST_F(Widgets, FrameCapStartsAtThePlatformDefaultAndToggles) {
  struct Case {
    bool mobile;
    const char* atStart;
    const char* afterClick;
  };
  const Case cases[] = {
      {true, "Max FPS: 30", "Max FPS: 60"},   // a phone raises the cap
      {false, "Max FPS: 60", "Max FPS: 30"},  // a desktop lowers it
  };
  for (const Case& c : cases) {
    engine::Application::SetMobilePlatform(c.mobile);
    // 45 is neither of the two caps, so the first caption shows that the switch picks the
    // platform's default instead of keeping the current rate.
    engine::Application::SetTargetFrameRate(45);
    ctx.runtime.BeginConstruction();
    auto* button = ctx.Add<Zavrin::TargetFrameSwitch>("fps cap");
    button->CurrentFpsText = ctx.Add<engine::Text>("caption");
    ctx.runtime.EndConstruction();
    ctx.Step();
    EXPECT_EQ(button->CurrentFpsText->text, c.atStart);
    button->OnPointerClick({});
    EXPECT_EQ(button->CurrentFpsText->text, c.afterClick);
    // A second click returns to the first cap, so the switch has just two states.
    button->OnPointerClick({});
    EXPECT_EQ(button->CurrentFpsText->text, c.atStart);
  }
}

// --- MobileStickUI ----------------------------------------------------------------------------------------

TEST_F(Widgets, StickHasADeadZoneAndAReachOfMaxRadius) {
  struct Case {
    // The whole movement, with the expected input value and the knob's expected place. The value
    // is worked out per axis from the held position.
    engine::Vector2 drag;
    engine::Vector2 value;
    engine::Vector2 knob;
  };
  // A drag of 300 is held at 200, and (200 - 30) / 230 is about 0.74, so even the rim does not
  // give 1. For (40, 25), x gives 10 / 230 and y gives 0, while the knob still follows both.
  const Case cases[] = {
      {{300, 0}, {(200.0f - 30) / 230, 0}, {200, 0}},  // held at the rim
      {{20, 0}, {0, 0}, {20, 0}},                      // inside the dead zone
      {{0, -100}, {0, -(100.0f - 30) / 230}, {0, -100}},
      {{40, 25}, {10.0f / 230, 0}, {40, 25}},  // per axis: x past the dead zone, y not
  };
  for (const Case& c : cases) {
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o = ctx.Create("stick");
    o->AddComponent<engine::RectTransform>();
    auto* stick = o->AddComponent<Zavrin::MobileStickUI>();
    engine::SceneObject* knob = ctx.Create("knob", o);
    knob->AddComponent<engine::RectTransform>();
    stick->StickIcon = knob->AddComponent<engine::Image>();
    ctx.runtime.EndConstruction();
    ctx.Step();
    engine::PointerEventData drag;
    stick->OnBeginDrag(drag);
    EXPECT_TRUE(stick->IsPressed());
    // Halving the drag checks that OnDrag adds up its deltas: 150 and 150 reach 300 and are held
    // at 200, while using the last delta alone would leave the knob at 150.
    drag.delta = c.drag * 0.5f;  // in two moves
    stick->OnDrag(drag);
    stick->OnDrag(drag);
    EXPECT_NEAR(stick->InputValue().x, c.value.x, 1e-5f);
    EXPECT_NEAR(stick->InputValue().y, c.value.y, 1e-5f);
    EXPECT_NEAR(knob->GetComponent<engine::RectTransform>()->anchoredPosition.x, c.knob.x, 1e-3f);
    EXPECT_NEAR(knob->GetComponent<engine::RectTransform>()->anchoredPosition.y, c.knob.y, 1e-3f);
    stick->OnEndDrag(drag);
    EXPECT_FALSE(stick->IsPressed());
    EXPECT_FLOAT_EQ(stick->InputValue().x, 0);
    EXPECT_FLOAT_EQ(knob->GetComponent<engine::RectTransform>()->anchoredPosition.x, 0);
  }
}

TEST_F(Widgets, StickLetsGoWhenSwitchedOff) {
  ctx.runtime.BeginConstruction();
  // No StickIcon is assigned, so this test also drives the stick without a knob.
  auto* stick = ctx.Add<Zavrin::MobileStickUI>("stick");
  ctx.runtime.EndConstruction();
  engine::PointerEventData drag;
  drag.delta = {100, 0};
  stick->OnBeginDrag(drag);
  stick->OnDrag(drag);
  // Makes sure there is input to lose before the stick is switched off.
  ASSERT_GT(stick->InputValue().x, 0);
  // No frame runs between this and the checks, so the release has to happen during the
  // deactivation itself.
  stick->Owner().SetActive(false);
  EXPECT_FALSE(stick->IsPressed());
  EXPECT_FLOAT_EQ(stick->InputValue().x, 0);
}

// --- MobileButtonsPanel -----------------------------------------------------------------------------------

struct Drawer {
  Zavrin::MobileButtonsPanel* panel;
  engine::RectTransform* rect;
};

// Shut is y -100 and open is y 100, a travel of 200 units. The step lets the panel start, and that
// is when it takes up the stored state, so a test must write the preference first.
Drawer MakeDrawer(test::SceneTestContext& ctx) {
  ctx.runtime.BeginConstruction();
  engine::SceneObject* o = ctx.Create("drawer");
  auto* rect = o->AddComponent<engine::RectTransform>();
  auto* panel = o->AddComponent<Zavrin::MobileButtonsPanel>();
  panel->CloseY = -100;
  panel->OpenY = 100;
  panel->OpenButton = ctx.Add<engine::Button>("open", o);
  panel->CloseButton = ctx.Add<engine::Button>("close", o);
  ctx.runtime.EndConstruction();
  ctx.Step();
  return {panel, rect};
}

TEST_F(Widgets, DrawerSlidesOpenAndShut) {
  Drawer d = MakeDrawer(ctx);
  EXPECT_FLOAT_EQ(d.rect->anchoredPosition.y, -100);
  EXPECT_TRUE(d.panel->OpenButton->Owner().ActiveSelf());
  EXPECT_FALSE(d.panel->CloseButton->Owner().ActiveSelf());
  d.panel->OpenButton->onClick.Invoke();
  // The state is stored and the buttons swap within the click, before the drawer has moved.
  EXPECT_EQ(prefs->GetInt("ButtonsPanelIsOpen", -1), 1);
  EXPECT_FALSE(d.panel->OpenButton->Owner().ActiveSelf());
  EXPECT_TRUE(d.panel->CloseButton->Owner().ActiveSelf());
  // Five frames cover 100 units, from -100 to the halfway point at 0.
  ctx.Step(5);  // 1000 units a second: 20 a frame
  EXPECT_NEAR(d.rect->anchoredPosition.y, 0, 1e-3f);
  // Six frames could cover 120 units but only 100 are left, so the drawer must stop at OpenY
  // without overshooting.
  ctx.Step(6);
  EXPECT_FLOAT_EQ(d.rect->anchoredPosition.y, 100);
  d.panel->CloseButton->onClick.Invoke();
  EXPECT_EQ(prefs->GetInt("ButtonsPanelIsOpen", -1), 0);
  // Shutting takes ten frames for the 200 units; the eleventh checks that it stays at CloseY.
  ctx.Step(11);
  EXPECT_FLOAT_EQ(d.rect->anchoredPosition.y, -100);
}

TEST_F(Widgets, DrawerStoredOpenIsShownOpenAtOnce) {
  prefs->SetInt("ButtonsPanelIsOpen", 1);
  Drawer d = MakeDrawer(ctx);
  // Only one step has run and a slide would need ten, so being at 100 already shows that the
  // drawer was placed there directly.
  EXPECT_FLOAT_EQ(d.rect->anchoredPosition.y, 100);
  EXPECT_FLOAT_EQ(d.panel->TargetY, 100);
  EXPECT_FALSE(d.panel->OpenButton->Owner().ActiveSelf());
  EXPECT_TRUE(d.panel->CloseButton->Owner().ActiveSelf());
}

}  // namespace
