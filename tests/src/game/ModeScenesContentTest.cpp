// The four shipped mode scenes as the player meets them after the car selection: the chosen car at the
// spawn point and given to the player, the score over the driving, pause (Escape, the pad's Start or
// the on-screen button) stopping the game, respawn reloading the scene behind the loading screen with
// an advert, and the way back to the main menu.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GamePrefsRig.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceStandings.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/GameController.h"
#include "game/PausePanel.h"
#include "game/SimpleCharacterController.h"
#include "game/SpawnCar.h"
#include "support/FakeAdvertService.h"
#include "vehicles/CarController.h"

namespace {

// Runs the mode scenes from their real files with a real input system, entering each one directly
// by build index with the car choice already stored in the preferences. Open brings a scene up,
// Spawned and Pause fetch its car and pause panel, and Press, PressStart and Click stand for the
// player's three ways of acting. The tests share the global time scale with the game: pausing sets
// it to 0, and resuming or leaving must bring it back to 1. Object pointers hold only until the
// next scene switch, so they are looked up again after each one.
class ModeScenes : public test::GamePrefsRig {
 protected:
  ModeScenes() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    ctx.runtime.AddSystem(&input);
  }
  ~ModeScenes() override {
    ctx.runtime.RemoveSystem(&input);
    // The time scale is global, so a test that stops while paused would otherwise leave the next
    // one frozen.
    engine::Time::SetTimeScale(1);
  }

  void Open(int buildIndex) {
    ASSERT_TRUE(scenes.LoadScene(buildIndex));
    // The car is spawned and handed to the player within these two frames; the tests look for it
    // right after Open.
    ctx.Step(2);
  }
  engine::SceneObject* Find(std::string_view path) {
    engine::SceneObject* o = ctx.Scene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  void Click(std::string_view path) {
    engine::SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr);
    engine::Button* b = o->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    engine::PointerEventData data;
    data.button = 0;
    b->OnPointerClick(data);
  }
  // A key down for one frame, up the next.
  void Press(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    input.HandleSdlEvent(e);
    ctx.Step();
    e.type = SDL_KEYUP;
    input.HandleSdlEvent(e);
    ctx.Step();
  }
  // The pad's Start pressed for one frame, through an input script.
  void PressStart() {
    // One JSON object per line: frame 1 connects a pad and presses Start, frame 2 releases it,
    // frame 3 ends the script. The three steps below play it to its end.
    ASSERT_TRUE(input.PlayScriptText(
        "{\"frame\": 1, \"gamepads\": [\"Pad\"], \"keyDown\": [\"GamepadStart\"]}\n"
        "{\"frame\": 2, \"keyUp\": [\"GamepadStart\"]}\n{\"frame\": 3, \"end\": true}\n"));
    ctx.Step(3);
  }
  bool WaitFor(int buildIndex) {
    // The condition already holds when the wanted scene has the same index as the current one, so
    // this cannot wait for a reload; the respawn test compares scene addresses instead.
    for (int i = 0; i < 300 && scenes.ActiveSceneBuildIndex() != buildIndex; ++i) ctx.Step();
    ctx.Step();
    return scenes.ActiveSceneBuildIndex() == buildIndex;
  }
  std::string Errors() const {
    std::string all;
    for (const auto& r : ctx.log.Records())
      if (r.level == engine::LogLevel::Error) all += r.message + "\n";
    return all;
  }
  // The car made under the spawn point.
  Zavrin::CarController* Spawned() {
    SpawnCar* spawner = ctx.Scene().FindObjectOfType<SpawnCar>();
    EXPECT_NE(spawner, nullptr);
    // Null is passed on at each stage, whether the spawner, its car or the controller is absent,
    // and the callers assert on the result.
    engine::SceneObject* car = spawner ? spawner->Spawned() : nullptr;
    return car ? car->GetComponent<Zavrin::CarController>() : nullptr;
  }
  // Looked up afresh on each call, since a reload or a switch replaces the panel along with its
  // scene.
  PausePanel* Pause() { return ctx.Scene().FindObjectOfType<PausePanel>(true); }

  engine::InputSystem input;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  engine::SceneManager scenes{ctx.runtime, store};
};

// One row of the table below. `car` counts from 0, so 4 is the car whose purchase flag is buy5.
struct ModeCase {
  int buildIndex;
  int car;  // the stored "car"
  const char* carName;
  bool onFoot;
};

TEST_F(ModeScenes, TheChosenCarIsAtTheSpawnPointAndThePlayersWithTheScoreShown) {
  const ModeCase cases[] = {
      {2, 4, "Hot Hatch", false},  // race: a bought car
      {3, 1, "Saloon", false},     // drift
      {4, 7, "Supercar", false},   // pursuit: the dearest
      {5, 2, "Pickup", true},      // free roam: on foot, the car waits
  };
  // The flags count from 1: buy5 and buy8 unlock the table's cars 4 and 7.
  prefs.SetInt("buy5", 1);
  prefs.SetInt("buy8", 1);
  prefs.SetInt("score", 1234);
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.carName);
    // Stored before the scene opens, because the car is already spawned when Open returns.
    prefs.SetInt("car", c.car);
    Open(c.buildIndex);
    EXPECT_EQ(Errors(), "");
    Zavrin::CarController* car = Spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Owner().Name(), c.carName);
    engine::SceneObject* point = Find("Spawn Point");
    ASSERT_NE(point, nullptr);
    // The car hangs under the spawn point, yet its world position is compared too, since physics
    // can move it away from its parent.
    EXPECT_EQ(car->Owner().Parent(), point);
    EXPECT_LT(engine::Vector3::Distance(car->Owner().Position(), point->Position()), 0.05f)
        << "it stands where it was put, settled on its springs";
    // Fetched again for each scene; only the driving modes check it.
    Zavrin::GameController* game = Zavrin::GameController::Instance();
    if (c.onFoot) {
      auto* walker = ctx.Scene().FindObjectOfType<Zavrin::SimpleCharacterController>();
      ASSERT_NE(walker, nullptr);
      EXPECT_TRUE(walker->IsActiveAndEnabled()) << "free roam starts on foot";
      EXPECT_LT(engine::Vector3::Distance(walker->Owner().Position(), car->Owner().Position()), 8.0f)
          << "the chosen car is a few steps away";
      // The spawner puts a car down in this mode too, but it must not take the controls while the
      // player walks.
      EXPECT_FALSE(car->IsPlayerVehicle);
    } else {
      ASSERT_NE(game, nullptr);
      EXPECT_EQ(game->PlayerCar1(), car) << "the spawned car is the player's";
      EXPECT_TRUE(car->IsPlayerVehicle);
    }
    // Applies to whichever scene holds race standings, so the table needs no column for it.
    if (auto* race = ctx.Scene().FindObjectOfType<Zavrin::RaceStandings>()) {
      ASSERT_FALSE(race->Standings().empty());
      EXPECT_EQ(race->Standings()[0].Car.Get(), car) << "the player races";
      EXPECT_EQ(race->Standings().size(), 8u) << "the player and seven racers, not the parked cars";
    }
    std::vector<Zavrin::PursuitAIControl*> pursuers;
    ctx.Scene().FindObjectsOfType(pursuers);
    for (Zavrin::PursuitAIControl* p : pursuers)
      EXPECT_EQ(p->TargetRB.Get(), car->GetComponent<engine::RigidBody>()) << "it chases the player";
    // Works both ways: scene 4 must have pursuers and the other scenes must have none.
    EXPECT_EQ(c.buildIndex == 4, !pursuers.empty());

    const auto* score = Find("Game Menu/Score")->GetComponent<engine::Text>();
    ASSERT_NE(score, nullptr);
    // Nobody has driven yet, so the label must show the stored score with nothing added.
    EXPECT_EQ(score->text, "1234");
    ASSERT_NE(Pause(), nullptr);
    EXPECT_FALSE(Pause()->IsOpen());
    EXPECT_TRUE(Find("Game Menu/Pause Button")->ActiveSelf());
  }
}

TEST_F(ModeScenes, EscapeStartAndTheButtonPauseAndTheCarStopsTillResumed) {
  Open(2);
  ASSERT_EQ(Errors(), "");
  Zavrin::CarController* car = Spawned();
  ASSERT_NE(car, nullptr);
  struct Way {
    const char* name;
    std::function<void()> open;
  };
  // Each entry opens the panel by a different route, and the loop puts all three through the same
  // checks. Every round ends resumed, which the next one needs as its starting point.
  const Way ways[] = {
      {"Escape", [&] { Press(SDL_SCANCODE_ESCAPE); }},
      {"pad Start", [&] { PressStart(); }},
      {"the pause button", [&] { Click("Game Menu/Pause Button"); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.open();
    ctx.Step();
    ASSERT_TRUE(Pause()->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(Find("Game Menu/Pause Button")->ActiveSelf()) << "hidden while paused";
    const engine::Vector3 at = car->Owner().Position();
    const double time = engine::Time::GameTime();
    ctx.Step(30);
    // Exact equality is meant for time and position alike: at time scale 0 no simulation step may
    // run, so not even a rounding difference is allowed.
    EXPECT_EQ(engine::Time::GameTime(), time) << "the simulation stands";
    EXPECT_EQ(car->Owner().Position(), at);
    EXPECT_TRUE(Find("Game Menu/Pause Panel/Box/Resume/Focus")->ActiveSelf()) << "resume has the focus";

    // Escape again is Cancel: resume, and the same press does not open the panel once more.
    Press(SDL_SCANCODE_ESCAPE);
    // One more frame, so that a panel reopened by the same key press would be caught here.
    ctx.Step();
    EXPECT_FALSE(Pause()->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(Find("Game Menu/Pause Button")->ActiveSelf());
  }
  // Start on the open panel submits the focused button: resume.
  Press(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(Pause()->IsOpen());
  // Works because resume holds the focus when the panel opens, as checked in the loop above.
  PressStart();
  EXPECT_FALSE(Pause()->IsOpen());
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(Errors(), "");
}

TEST_F(ModeScenes, RespawnReloadsTheSceneBehindTheLoadingScreenWithAnAdvert) {
  // Created before Open so that the scene's advert controller finds it. As a local it is destroyed
  // before the fixture's runtime, which is why the scene is cleared at the end.
  test::FakeAdvertService ads;
  Open(3);
  // Completes the request the controller made at start, so an advert is ready when respawn asks
  // for one.
  ads.FinishLoads(true);
  ctx.Step();
  Zavrin::CarController* before = Spawned();
  ASSERT_NE(before, nullptr);
  Press(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(Pause()->IsOpen());
  Click("Game Menu/Pause Panel/Box/Respawn");
  // Read before any frame runs: the click itself has to lift the pause.
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "the load runs unpaused";
  ctx.Step();
  EXPECT_TRUE(Find("Game Menu/Loading Screen")->ActiveSelf());
  ASSERT_FALSE(ads.ads.empty());
  // The first advert is the one shown; later requests would add theirs behind it.
  EXPECT_EQ(ads.ads.front()->shows, 1) << "respawn shows the advert";
  // The build index is 3 before and after the reload, so only the scene's address tells the copies
  // apart. The old address is compared and not followed, and `before` is not used again after the
  // switch.
  const engine::Scene* old = &ctx.Scene();
  for (int i = 0; i < 300 && &ctx.Scene() == old; ++i) ctx.Step();
  ctx.Step();
  ASSERT_NE(&ctx.Scene(), old) << "a fresh copy of the scene";
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 3);
  Zavrin::CarController* after = Spawned();
  ASSERT_NE(after, nullptr);
  // The game controller must be the new scene's and hold the new car, with nothing left over from
  // the old copy.
  EXPECT_EQ(Zavrin::GameController::Instance()->PlayerCar1(), after);
  EXPECT_FALSE(Pause()->IsOpen());
  EXPECT_EQ(Errors(), "");
  // The controller's advert loader goes before the service it came from.
  ctx.Scene().Clear();
}

TEST_F(ModeScenes, TheMainMenuButtonLeavesTheModeWithTheScoreKept) {
  prefs.SetInt("score", 77);
  // These are build indices, one above the stored mode numbers: mode 1, the race, is scene 2, and
  // mode 4, free roam, is scene 5.
  for (int mode = 2; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    Open(mode);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Pause()->IsOpen());
    Click("Game Menu/Pause Panel/Box/Main Menu");
    // An assertion, because the score label read below exists only in the main menu.
    ASSERT_TRUE(WaitFor(0));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "the menu never comes up frozen";
    EXPECT_EQ(Find("Canvas/Score")->GetComponent<engine::Text>()->text, "77");
  }
  EXPECT_EQ(Errors(), "");
}

}  // namespace
