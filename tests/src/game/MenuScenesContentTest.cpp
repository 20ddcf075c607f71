// The shipped main menu and car selection, clicked through as a player would: a mode opens the car
// selection behind the loading screen, a locked car cannot be driven until it is bought.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "GamePrefsRig.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/CarShowroom.h"
#include "game/Menu.h"
#include "game/SoundControl.h"
#include "menugen/MenuScenes.h"

namespace {

// Opens the real scene files in a full runtime and drives them by button clicks and key events,
// then reads the outcome from three places: object state in the active scene, the preferences, and
// the log. The fixture supplies the path for this: Open or WaitFor brings a scene up, Find looks
// objects up in it, and Click or Press acts on it. Clicks act at once, while key presses, scene
// switches and some labels need frames to pass. The last test needs no scene and checks the price
// and figure texts directly.
class MenuScenes : public test::GamePrefsRig {
 protected:
  MenuScenes() {
    // Both registrations come before any scene is opened, because scene files name their
    // components by type.
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    ctx.runtime.AddSystem(&input);
  }
  // The runtime belongs to the base rig and outlives this class's members, so the input system is
  // taken out before it is destroyed.
  ~MenuScenes() override { ctx.runtime.RemoveSystem(&input); }

  // A key pressed for one frame and released the next.
  void Press(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    input.HandleSdlEvent(e);
    // Without a frame between down and up, no frame would see the key held.
    ctx.Step();
    e.type = SDL_KEYUP;
    input.HandleSdlEvent(e);
    ctx.Step();
  }

  void Open(int buildIndex) {
    // ASSERT in a helper leaves only the helper: a failed load is recorded, but the calling test
    // runs on.
    ASSERT_TRUE(scenes.LoadScene(buildIndex));
    ctx.Step(2);
  }
  engine::SceneObject* Find(std::string_view path) {
    engine::SceneObject* o = ctx.Scene().Find(path);
    // A missing path is reported here by name, and null is returned; Click and TextAt test for it
    // before use.
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // A left click on the button at `path`, as the pointer delivers it.
  void Click(std::string_view path) {
    engine::SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr);
    engine::Button* b = o->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    // The handler is called directly, with no pointer position or hit test. No frame runs here, so
    // a caller that expects a later effect has to step.
    engine::PointerEventData data;
    data.button = 0;
    b->OnPointerClick(data);
  }
  // Frames until the scene of `buildIndex` is active; false when it never comes.
  bool WaitFor(int buildIndex) {
    // Gives up after 300 frames. The extra frame after the loop lets the new scene's objects run
    // before the test looks at them.
    for (int i = 0; i < 300 && scenes.ActiveSceneBuildIndex() != buildIndex; ++i) ctx.Step();
    ctx.Step();
    return scenes.ActiveSceneBuildIndex() == buildIndex;
  }
  std::string TextAt(std::string_view path) {
    engine::SceneObject* o = Find(path);
    const engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
    // The placeholder makes a comparison fail with a readable value instead of following a null
    // pointer.
    return t ? t->text : "<no text>";
  }
  std::string Errors() const {
    std::string all;
    for (const auto& r : ctx.log.Records())
      if (r.level == engine::LogLevel::Error) all += r.message + "\n";
    return all;
  }

  engine::InputSystem input;
  // Order matters: the scope and the scene manager both refer to the store, so it is built before
  // them and destroyed after them.
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  engine::SceneManager scenes{ctx.runtime, store};
};

TEST_F(MenuScenes, TheMainMenuShowsTheScoreAndOpensTheSettings) {
  prefs.SetInt("score", 1234);
  Open(0);
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << Errors();
  EXPECT_EQ(TextAt("Canvas/Score"), "1234");
  // Find reaches inactive objects too, so the closed panel can be looked up before it is opened.
  engine::SceneObject* settings = Find("Canvas/Settings Panel");
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->ActiveSelf());
  Click("Canvas/Settings Button");
  EXPECT_TRUE(settings->ActiveSelf());
  ctx.Step();
  engine::Slider* volume = Find("Canvas/Settings Panel/Volume Slider")->GetComponent<engine::Slider>();
  ASSERT_NE(volume, nullptr);
  // Compares pointers: the sound control must hold this very slider.
  EXPECT_EQ(ctx.Scene().FindObjectOfType<SoundControl>()->sliderSound.Get(), volume);
  Click("Canvas/Settings Panel/Close Settings");
  EXPECT_FALSE(settings->ActiveSelf());
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << Errors();
}

TEST_F(MenuScenes, EachModeButtonStoresItsModeAndOpensTheCarSelection) {
  const char* buttons[] = {"Race Button", "Drift Button", "Pursuit Button", "Free Roam Button"};
  // Modes count from 1 and the array from 0: mode 3 clicks buttons[2], the Pursuit Button, and
  // "game" must then hold 3. Each round opens scene 0 again because the one before ended in the
  // car selection.
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(buttons[mode - 1]);
    Open(0);
    Click(std::string("Canvas/") + buttons[mode - 1]);
    ctx.Step();
    EXPECT_TRUE(Find("Canvas/Loading Screen")->ActiveSelf()) << "the switch shows the loading screen";
    EXPECT_TRUE(WaitFor(1));
    EXPECT_EQ(prefs.GetInt("game"), mode);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << Errors();
}

TEST_F(MenuScenes, ALockedCarCannotBeDrivenUntilItIsBought) {
  // 950 points cover the price of 900 and leave 50, which is checked below in the preference and
  // on the label.
  prefs.SetInt("score", 950);
  Open(0);
  Click("Canvas/Race Button");
  ASSERT_TRUE(WaitFor(1));
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << Errors();
  CarShowroom* room = ctx.Scene().FindObjectOfType<CarShowroom>();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->Shown(), 0);
  EXPECT_TRUE(Find("Hatchback Stand")->ActiveSelf());
  EXPECT_FALSE(Find("HotHatch Stand")->ActiveSelf());
  EXPECT_EQ(TextAt("Canvas/Hatchback Panel/Price"), "Free");

  // Four clicks lead from car 0 to car 4 with no frame between them, as each one takes effect
  // inside the click.
  for (int i = 0; i < 4; ++i) Click("Canvas/Next");
  ASSERT_EQ(room->Shown(), 4);
  EXPECT_TRUE(Find("HotHatch Stand")->ActiveSelf());
  EXPECT_FALSE(Find("Hatchback Stand")->ActiveSelf());
  EXPECT_EQ(TextAt("Canvas/HotHatch Panel/Price"), "900 points");
  EXPECT_NE(TextAt("Canvas/HotHatch Panel/Figures").find("0-100 km/h"), std::string::npos);
  EXPECT_TRUE(Find("Canvas/HotHatch Panel/Lock")->ActiveSelf());

  Click("Canvas/HotHatch Panel/Choose");
  // Thirty frames give a load started by mistake time to show itself.
  ctx.Step(30);
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1) << "a locked car loads nothing";
  EXPECT_EQ(ctx.Scene().FindObjectOfType<Menu>()->Loading(), nullptr);
  EXPECT_FALSE(prefs.HasKey("car"));

  Click("Canvas/HotHatch Panel/Lock/Buy");
  // Purchase flags count cars from 1 and the stored choice from 0, so one car is buy5 here and 4
  // in "car" below.
  EXPECT_EQ(prefs.GetInt("buy5"), 1);
  EXPECT_EQ(prefs.GetInt("score"), 50);
  EXPECT_FALSE(Find("Canvas/HotHatch Panel/Lock")->ActiveSelf());
  // The preference changes inside the click, but the label is read only after a frame.
  ctx.Step();
  EXPECT_EQ(TextAt("Canvas/Score"), "50");
  Click("Canvas/HotHatch Panel/Choose");
  EXPECT_EQ(prefs.GetInt("car"), 4);
  EXPECT_NE(ctx.Scene().FindObjectOfType<Menu>()->Loading(), nullptr) << "the race scene is on its way";
}

TEST_F(MenuScenes, BackGoesToTheMainMenuAndPreviousWrapsToTheLastCar) {
  // The selection is opened directly, so Back must find the main menu without having come from it.
  Open(1);
  Click("Canvas/Previous");
  EXPECT_TRUE(Find("Supercar Stand")->ActiveSelf());
  Click("Canvas/Back");
  EXPECT_TRUE(WaitFor(0));
  EXPECT_NE(ctx.Scene().Find("Canvas/Race Button"), nullptr);
}

TEST_F(MenuScenes, TheKeyboardMovesTheFocusAndSubmitAndCancelAct) {
  Open(0);
  engine::SceneObject* raceFocus = Find("Canvas/Race Button/Focus");
  engine::SceneObject* pursuitFocus = Find("Canvas/Pursuit Button/Focus");
  ASSERT_TRUE(raceFocus && pursuitFocus);
  EXPECT_TRUE(raceFocus->ActiveSelf()) << "the first mode has the focus";
  // Two moves down from Race land on Pursuit, which Return then stores as mode 3.
  Press(SDL_SCANCODE_DOWN);
  Press(SDL_SCANCODE_DOWN);
  EXPECT_FALSE(raceFocus->ActiveSelf());
  EXPECT_TRUE(pursuitFocus->ActiveSelf());
  Press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(WaitFor(1));
  EXPECT_EQ(prefs.GetInt("game"), 3);

  // In the car selection the focus skips the locked car's drive button for its buy button.
  for (int i = 0; i < 4; ++i) Click("Canvas/Next");
  // The clicks changed the panel without the keyboard, so a frame passes before Return relies on
  // the new focus.
  ctx.Step();
  Press(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(prefs.HasKey("car")) << "the locked car was not chosen";
  EXPECT_TRUE(Find("Canvas/HotHatch Panel/Lock/Buy/Focus")->ActiveSelf());
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(WaitFor(0)) << "Cancel goes back to the main menu";
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << Errors();
}

TEST(MenuSceneText, PricesFollowTheShopAndFiguresShowWhatTheBenchMeasured) {
  const auto cars = menugen::ShopCars();
  // Guards the fixed indices below, which go up to cars[7].
  ASSERT_EQ(cars.size(), 8u);
  EXPECT_EQ(menugen::PriceText(cars[0]), "Free");
  EXPECT_EQ(menugen::PriceText(cars[3]), "Free");
  EXPECT_EQ(menugen::PriceText(cars[4]), "900 points");
  EXPECT_EQ(menugen::PriceText(cars[7]), "2500 points");
  menugen::ShowroomCar car = cars[0];
  // The time keeps one decimal, 12.61 to 12.6, and the speed none, 176.2 to 176.
  car.zeroTo100 = 12.61f, car.topSpeedKmh = 176.2f;
  EXPECT_EQ(menugen::FiguresText(car), "0-100 km/h 12.6 s   Top speed 176 km/h");
  // A NaN time prints as a dash and leaves the speed beside it unchanged.
  car.zeroTo100 = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(menugen::FiguresText(car), "0-100 km/h -   Top speed 176 km/h");
}

}  // namespace
