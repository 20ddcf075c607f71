// Buttons wired in a scene file: each click list entry calls a named action of a menu component,
// and an entry that does not resolve is reported with the button and the action.
#include <gtest/gtest.h>

#include <string>

#include "GamePrefsRig.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "engine/ui/Button.h"
#include "game/ButtonActions.h"

namespace {

// Loads small scenes from JSON text, lets the first frame connect each ButtonActions list to the
// Button on the same object, and then fires onClick by hand. Results are read from outside the
// components: purchases and score from the preference store, pausing from the global time scale,
// and entries that fail to resolve from the captured log. The component types have to be
// registered before a load, because the scene text refers to them by name.
class ButtonWiring : public test::GamePrefsRig {
 protected:
  ButtonWiring() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
  }
  // The time scale is global and the Pause action leaves it at 0, so it is put back for the tests
  // that follow.
  ~ButtonWiring() override { engine::Time::SetTimeScale(1); }

  // Loads `objects` (the body of a scene file's object list) and runs the first frame.
  void Load(const std::string& objects) {
    const std::string text = R"({"objects": [)" + objects + "]}";
    // A failed ASSERT returns from Load only, not from the calling test, so tests that click a
    // button also check its pointer first.
    ASSERT_TRUE(engine::SceneBuilder::LoadText(ctx.Scene(), "scenes/Wiring.json", text, &ctx.assets));
    ctx.Step();
  }
  engine::Button* ButtonOf(const char* name) {
    engine::SceneObject* o = ctx.Scene().Find(name);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
  // Joins the messages of the error records, one per line, for searching and for failure output.
  std::string Errors() const {
    std::string all;
    for (const auto& r : ctx.log.Records())
      if (r.level == engine::LogLevel::Error) all += r.message + "\n";
    return all;
  }
};

// The shop, the pause timer and two buttons as a scene file lays them out.
constexpr const char* kShopScene = R"(
    {"name": "Shop", "id": 1, "components": [{"type": "BuyCar"}, {"type": "PauseTimer"}]},
    {"name": "Buy 5", "components": [{"type": "Button"}, {"type": "ButtonActions", "fields": {"onClick": [
        {"target": {"ref": 1}, "component": "BuyCar", "method": "Buy5"}]}}]},
    {"name": "Pause", "components": [{"type": "Button"}, {"type": "ButtonActions", "fields": {"onClick": [
        {"target": {"ref": 1}, "component": "PauseTimer", "method": "Pause"},
        {"target": {"ref": 1}, "component": "BuyCar", "method": "Buy6"}]}}]})";

TEST_F(ButtonWiring, AClickCallsEveryActionOfItsListInOrder) {
  // The score covers both purchases exactly: Buy5 takes 900 and leaves 1500, and Buy6 then takes
  // the remaining 1500.
  prefs.SetInt("score", 2400);
  Load(kShopScene);
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << Errors();
  engine::Button* buy5 = ButtonOf("Buy 5");
  engine::Button* pause = ButtonOf("Pause");
  ASSERT_NE(buy5, nullptr);
  ASSERT_NE(pause, nullptr);

  EXPECT_EQ(prefs.GetInt("buy5"), 0) << "nothing runs before a click";
  buy5->onClick.Invoke();
  EXPECT_EQ(prefs.GetInt("buy5"), 1);
  EXPECT_EQ(prefs.GetInt("score"), 1500);

  pause->onClick.Invoke();
  // The purchase checked next happens in the same click, so a time scale of 0 does not hold back
  // the rest of the list.
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_EQ(prefs.GetInt("buy6"), 1) << "the second entry of the list";
  EXPECT_EQ(prefs.GetInt("score"), 0);
}

TEST_F(ButtonWiring, TheFirstFrameWiresOnceAndRemovingTheBindingUnwires) {
  prefs.SetInt("score", 5000);
  Load(kShopScene);
  // Further frames must not add the handler again, since a second one would make a single click
  // buy twice.
  ctx.Step(3);
  engine::Button* buy5 = ButtonOf("Buy 5");
  ASSERT_NE(buy5, nullptr);
  EXPECT_EQ(buy5->onClick.Count(), 1u);
  // Only the binding is destroyed and the Button stays, so its handler count can still be read
  // after the next frame. The score of 5000 would easily pay for Buy5, so an unset buy5 means that
  // no handler ran.
  ctx.runtime.Destroy(ctx.Scene().Find("Buy 5")->GetComponent<ButtonActions>());
  ctx.Step();
  EXPECT_EQ(buy5->onClick.Count(), 0u);
  buy5->onClick.Invoke();
  EXPECT_EQ(prefs.GetInt("buy5"), 0);
}

TEST_F(ButtonWiring, AnEntryThatDoesNotResolveNamesTheButtonAndTheActionAndTheRestStillWork) {
  struct Case {
    const char* what;
    const char* entry;     // the bad entry, listed before a good Buy5
    const char* expected;  // in the error
  };
  // In the scene built below, id 1 is the Shop with a BuyCar and id 2 is an object without
  // components. The rows therefore fail at different points: the action lookup, the missing
  // target, and the component lookup on the target.
  const Case cases[] = {
      {"a method not in the table", R"({"target": {"ref": 1}, "component": "BuyCar", "method": "Buy9"})",
       "Button 'Go': unknown action BuyCar.Buy9"},
      {"a component not in the table", R"({"target": {"ref": 1}, "component": "Engine", "method": "Buy5"})",
       "Button 'Go': unknown action Engine.Buy5"},
      {"a private method by name", R"({"target": {"ref": 1}, "component": "BuyCar", "method": "Buy"})",
       "Button 'Go': unknown action BuyCar.Buy"},
      {"no target", R"({"component": "PauseTimer", "method": "Pause"})",
       "Button 'Go': action PauseTimer.Pause has no target object"},
      {"a target without that component",
       R"({"target": {"ref": 2}, "component": "PauseTimer", "method": "Pause"})",
       "Button 'Go': action PauseTimer.Pause: 'Empty' has no PauseTimer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.DeleteAll();
    // Exactly the price of one Buy5, which the good entry spends.
    prefs.SetInt("score", 900);
    ctx.log.Clear();
    // Without clearing, objects of the previous row would remain and the search for 'Go' could
    // find the wrong button. The log is cleared for the same reason: exactly one error is expected
    // per row.
    ctx.Scene().Clear();
    Load(std::string(R"({"name": "Shop", "id": 1, "components": [{"type": "BuyCar"}]},
        {"name": "Empty", "id": 2},
        {"name": "Go", "components": [{"type": "Button"}, {"type": "ButtonActions", "fields": {"onClick": [)") +
         c.entry + R"(, {"target": {"ref": 1}, "component": "BuyCar", "method": "Buy5"}]}}]})");
    EXPECT_EQ(ctx.log.ErrorCount(), 1) << Errors();
    EXPECT_NE(Errors().find(c.expected), std::string::npos) << Errors();
    engine::Button* go = ButtonOf("Go");
    ASSERT_NE(go, nullptr);
    go->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("buy5"), 1) << "the good entry is still wired";
    // Two of the bad entries name Pause, so an unchanged time scale shows that they did not run.
    EXPECT_EQ(engine::Time::TimeScale(), 1);
  }
}

TEST_F(ButtonWiring, WithoutAButtonOnItsObjectItSaysSo) {
  // The target and the action both resolve here, which leaves the missing Button as the thing to
  // report.
  Load(R"({"name": "Shop", "id": 1, "components": [{"type": "PauseTimer"}]},
      {"name": "Label", "components": [{"type": "ButtonActions", "fields": {"onClick": [
        {"target": {"ref": 1}, "component": "PauseTimer", "method": "Pause"}]}}]})");
  EXPECT_NE(Errors().find("ButtonActions on 'Label': no Button"), std::string::npos) << Errors();
}

TEST_F(ButtonWiring, TheTableHoldsTheMenuActions) {
  for (const char* m : {"GoToChoose", "GoToChoose2", "GoToChoose3", "GoToChoose4", "GoToChooseToMenu",
                        "Choose1", "Choose8", "Respawn"})
    EXPECT_TRUE(ButtonActions::IsKnownAction("Menu", m)) << m;
  EXPECT_TRUE(ButtonActions::IsKnownAction("SoundControl", "Settings"));
  EXPECT_TRUE(ButtonActions::IsKnownAction("SoundControl", "Menu"));
  EXPECT_TRUE(ButtonActions::IsKnownAction("PauseTimer", "Play"));
  EXPECT_TRUE(ButtonActions::IsKnownAction("InterstitialAdController", "ShowInterstitial"));
  // Known actions are looked up by component and method together: ChooseCar is refused for Menu,
  // and Choose1, accepted for Menu above, is refused for SoundControl.
  EXPECT_FALSE(ButtonActions::IsKnownAction("Menu", "ChooseCar"));
  EXPECT_FALSE(ButtonActions::IsKnownAction("SoundControl", "Choose1"));
}

}  // namespace
