// The game flow of a scene: which car the player gets at start, switching cars, the time scale and
// the debug keys that reach it through the player's input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlayerRig.h"
#include "ai/RaceAIControl.h"
#include "effects/VehicleSFX.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Application.h"
#include "engine/platform/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/GameController.h"
#include "game/ParkedCarControl.h"
#include "game/PlayerController.h"
#include "player/CarControllerInput.h"
#include "support/EventWatcher.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::CarController;
using Zavrin::CarControllerInput;
using Zavrin::GameController;
using Zavrin::PlayerController;

// Runs a GameController in a scene built in code and follows the player from the first car through
// switches, time scale changes and debug keys. Tests place cars or vehicle templates, add the
// controller, fill its public lists and then run a frame, in which it gathers the vehicles and
// sets up the player. A second fixture further down uses scene files on disk instead, because a
// restart needs something to reload from.
class GameFlow : public test::PlayerRig {
 protected:
  GameFlow() { AddPlayerTemplate("PlayerController"); }

  // The controller is created as in a scene load but has not had a frame yet, so a test can still
  // set AllCars or TimeScaleText before the first Frame reads them.
  GameController* AddGame() {
    ctx.runtime.BeginConstruction();
    GameController* g = ctx.Add<GameController>("GameController");
    ctx.runtime.EndConstruction();
    return g;
  }
  // A stored template whose root holds the given vehicle type.
  template <typename TVehicle>
  engine::Template* VehicleTemplate(const std::string& name) {
    // The template root lives in the store scene and not in the tested one, so it is not gathered
    // as a car itself; the first test counts on this when it expects exactly one car.
    engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
    engine::SceneObject* root = store.CreateObject(name);
    // A kinematic body is not moved by gravity or contacts, so a spawned vehicle is still at its
    // start point when the test compares positions after the frame.
    root->AddComponent<engine::RigidBody>()->isKinematic = true;
    root->AddComponent<engine::BoxCollider>();
    root->AddComponent<TVehicle>();
    auto t = std::make_unique<engine::Template>();
    t->SetRoot(root);
    return ctx.assets.Add("templates/" + name + ".json", std::move(t));
  }
  // Gives null when no player was set up, so comparing a car's control with it needs a non-null
  // player to mean anything.
  static CarControllerInput* InputOf(const GameController& g) {
    return g.Player1() ? g.Player1()->Owner().GetComponentInChildren<CarControllerInput>(true) : nullptr;
  }
  engine::Text* AddText() {
    engine::Text* text = ctx.Add<engine::Text>("time scale");
    text->text = "unset";
    return text;
  }
};

TEST_F(GameFlow, WithoutCarsMakesTheFirstCarTemplateAtTheFirstRespawnPoint) {
  // The trailer is listed first on purpose: it is a vehicle but not a car, and the choice has to
  // pass over it to reach the Sports Car.
  game->AvailableVehicles = {VehicleTemplate<Zavrin::VehicleController>("Trailer"),
                             VehicleTemplate<CarController>("Sports Car")};
  const Quaternion turned = Quaternion::AngleAxis(90, Vector3::Up());
  engine::SceneObject* first = ctx.Create("start 1");
  first->SetTag("Respawn");
  first->SetPositionAndRotation({5, 1, 5}, turned);
  engine::SceneObject* second = ctx.Create("start 2");
  second->SetTag("Respawn");
  second->SetPosition({-5, 1, 0});
  // Switched off first, so that finding it on at the end is the controller's doing.
  engine::Application::SetKeepScreenOn(false);
  GameController* g = AddGame();
  Frame();

  // Both tagged points are collected in creation order, and the car takes the position and
  // rotation of the first.
  ASSERT_EQ(g->StartPositions.size(), 2u);
  EXPECT_EQ(g->StartPositions[0].Get(), first);
  EXPECT_EQ(g->StartPositions[1].Get(), second);
  CarController* car = g->PlayerCar1();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->Owner().Name(), "Sports Car");
  EXPECT_TRUE(Vector3::Distance(car->Owner().Position(), {5, 1, 5}) < 1e-4f);
  EXPECT_TRUE(Quaternion::Angle(car->Owner().Rotation(), turned) < 0.01f);
  ASSERT_EQ(g->AllCars.size(), 1u);
  EXPECT_EQ(g->AllCars[0].Get(), car);
  EXPECT_NE(std::find(g->AllVehicles.begin(), g->AllVehicles.end(), car), g->AllVehicles.end());

  ASSERT_NE(g->Player1(), nullptr);
  EXPECT_EQ(g->Player1(), PlayerController::Instance());
  EXPECT_EQ(g->Player1()->Owner().Name(), "PlayerController_Sports Car");
  EXPECT_TRUE(ctx.log.Contains("Player for Sports Car is initialized"));
  EXPECT_TRUE(car->IsPlayerVehicle);
  EXPECT_EQ(car->CarControl(), InputOf(*g));
  EXPECT_EQ(g->Player2(), nullptr);
  EXPECT_EQ(g->PlayerCar2(), nullptr);
  EXPECT_FALSE(GameController::SplitScreen());
  EXPECT_TRUE(engine::Application::KeepScreenOn());
}

TEST_F(GameFlow, GathersEveryCarOnceAndKeepsTheDesignersOrder) {
  CarController* spawned = AddCar("spawned");
  CarController* placed = AddCar("placed", {10, 0, 0});
  CarController* gone = AddCar("gone", {20, 0, 0});
  auto trailer = test::CreateWheeledVehicle(ctx, {30, 0, 0});
  GameController* g = AddGame();
  // The result is placed, then spawned. The listed car keeps its place at the front, the two dead
  // entries drop out, and the car found only in the scene is appended, although it was created
  // first.
  g->AllCars = {gone, placed, nullptr};  // designer list with a stale and an empty entry
  // Destroyed before the first frame, so the list already holds a stale reference when the
  // controller reads it.
  ctx.runtime.DestroyImmediate(&gone->Owner());
  Frame();

  ASSERT_EQ(g->AllCars.size(), 2u);
  EXPECT_EQ(g->AllCars[0].Get(), placed);
  EXPECT_EQ(g->AllCars[1].Get(), spawned);
  EXPECT_EQ(g->PlayerCar1(), placed);
  // The two living cars and the trailer; the trailer counts as a vehicle but stays out of AllCars.
  EXPECT_EQ(g->AllVehicles.size(), 3u);
  EXPECT_NE(std::find(g->AllVehicles.begin(), g->AllVehicles.end(), trailer.vehicle), g->AllVehicles.end());
  EXPECT_EQ(placed->CarControl(), InputOf(*g));
  EXPECT_EQ(spawned->CarControl(), nullptr);
}

TEST_F(GameFlow, WithoutAnyCarSetsUpNoPlayer) {
  // A template that is not a car does not help, so the controller reports an error and leaves the
  // player and its car null instead of failing later on a missing car.
  game->AvailableVehicles = {VehicleTemplate<Zavrin::VehicleController>("Trailer")};
  GameController* g = AddGame();
  Frame();
  EXPECT_GE(ctx.log.ErrorCount(), 1);
  EXPECT_TRUE(ctx.log.Contains("no car in the scene"));
  EXPECT_EQ(g->PlayerCar1(), nullptr);
  EXPECT_EQ(g->Player1(), nullptr);
  EXPECT_EQ(PlayerController::Instance(), nullptr);
}

TEST_F(GameFlow, NextCarCyclesThroughAllCarsAndRebindsThePlayer) {
  std::vector<CarController*> cars = {AddCar("car 0"), AddCar("car 1", {10, 0, 0}),
                                      AddCar("car 2", {20, 0, 0})};
  GameController* g = AddGame();
  // Setting the list explicitly fixes the cycle order, so the test does not depend on the order in
  // which a scene search returns the cars.
  g->AllCars = {cars[0], cars[1], cars[2]};
  Frame();
  Zavrin::InitializePlayer* player = g->Player1();
  CarControllerInput* input = InputOf(*g);
  ASSERT_EQ(g->PlayerCar1(), cars[0]);

  const std::vector<int> expected = {1, 2, 0};  // the last car wraps to the first
  int current = 0;
  for (int next : expected) {
    SCOPED_TRACE(next);
    // Made anew on each pass, so it counts only the stop caused by this switch on the car being
    // left.
    test::EventWatcher<> stopped(cars[current]->OnStopEngineAction);
    g->SetNextCar();
    EXPECT_EQ(g->PlayerCar1(), cars[next]);
    EXPECT_EQ(g->Player1(), player) << "the same controller is rebound";
    EXPECT_EQ(stopped.Count(), 1u);
    EXPECT_FALSE(cars[current]->IsPlayerVehicle);
    // Left to a driver that parks it.
    EXPECT_NE(dynamic_cast<Zavrin::ParkedCarControl*>(cars[current]->CarControl()), nullptr);
    EXPECT_TRUE(cars[next]->IsPlayerVehicle);
    EXPECT_EQ(cars[next]->CarControl(), input);
    EXPECT_EQ(player->Owner().Name(), "PlayerController_car " + std::to_string(next));
    current = next;
  }

  // The N key asks for the same.
  Tap(SDL_SCANCODE_N);
  // The loop ended on car 0, so one more step lands on car 1.
  EXPECT_EQ(g->PlayerCar1(), cars[1]);
}

// The player's controller stops the engine of the car it leaves; switching cars starts it again.
TEST_F(GameFlow, TheCarLeftBehindGetsAParkingDriverAndItsEngineIdles) {
  CarController* left = AddCar("left");
  CarController* next = AddCar("next", {10, 0, 0});
  GameController* g = AddGame();
  g->AllCars = {left, next};
  Frame();
  left->StartEngine();
  for (int i = 0; i < 60; ++i) Frame();
  // The car has to be running before the switch; otherwise the checks on idling below would not
  // start from the state they are about.
  ASSERT_TRUE(left->EngineIsOn());
  test::EventWatcher<> stopped(left->OnStopEngineAction);
  g->SetNextCar();
  EXPECT_EQ(stopped.Count(), 1u) << "the player's controller let go of it";
  auto* driver = dynamic_cast<Zavrin::ParkedCarControl*>(left->CarControl());
  ASSERT_NE(driver, nullptr);
  // With no throttle from its new driver, the engine should settle at its minimum speed, which the
  // checks below allow to differ by a tenth. For a minimum of 800, anything from 720 to 880 would
  // pass.
  EXPECT_EQ(driver->Acceleration(), 0.0f);
  for (int i = 0; i < 60; ++i) Frame();  // the engine's start takes half a second
  EXPECT_TRUE(left->EngineIsOn());
  // Guards the next check: with a minimum of 0 the tolerance would be 0 too, and a stopped engine
  // would pass as idling.
  EXPECT_GT(left->MinRPM(), 0.0f);
  EXPECT_NEAR(left->EngineRPM(), left->MinRPM(), 0.1f * left->MinRPM());
  // Taken again, it is the player's to drive, and leaving it twice adds no second driver.
  g->SetNextCar();
  EXPECT_EQ(left->CarControl(), InputOf(*g));
  // The player has now gone from left to next, back to left and on to next again, so the parking
  // driver was needed twice on the same car.
  g->SetNextCar();
  std::vector<Zavrin::ParkedCarControl*> drivers;
  left->Owner().GetComponents(drivers);
  EXPECT_EQ(drivers.size(), 1u);
}

// A car the player only watched, driven by a computer all along, is left to that driver, engine on.
TEST_F(GameFlow, TheNextCarKeyLeavesAComputerDriverItsCar) {
  CarController* left = AddCar("left");
  CarController* racer = AddCar("racer", {10, 0, 0});
  auto* driver = racer->Owner().AddComponent<Zavrin::RaceAIControl>();
  driver->SetEnabled(false);  // no path here: it holds the car without driving
  // The computer driver holds the car before the game starts, and that is what sets this case
  // apart from a car without a control, which the player's input takes over.
  racer->SetCarControl(driver);
  GameController* g = AddGame();
  // The player starts on the other car, so the racer is reached and left purely by switching.
  g->AllCars = {left, racer};
  Frame();
  g->SetNextCar();
  ASSERT_EQ(g->PlayerCar1(), racer);
  EXPECT_EQ(racer->CarControl(), driver) << "the player only watches";
  g->SetNextCar();
  EXPECT_EQ(g->PlayerCar1(), left);
  EXPECT_EQ(racer->CarControl(), driver);
  // No parking driver is added, because the car still has a driver of its own to return to.
  EXPECT_EQ(racer->GetComponent<Zavrin::ParkedCarControl>(), nullptr);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(racer->EngineIsOn());
}

TEST_F(GameFlow, NextCarWithASingleCarRebindsIt) {
  CarController* car = AddCar("only");
  GameController* g = AddGame();
  Frame();
  test::EventWatcher<> stopped(car->OnStopEngineAction);
  // The car after the last is the first, which is the same car here. It still goes through a full
  // release and rebind: one stop event, and then the player's input is in control again.
  g->SetNextCar();
  EXPECT_EQ(stopped.Count(), 1u);
  EXPECT_EQ(g->PlayerCar1(), car);
  EXPECT_TRUE(car->IsPlayerVehicle);
  EXPECT_EQ(car->CarControl(), InputOf(*g));
  EXPECT_TRUE(g->Player1()->Owner().ActiveSelf());
}

TEST_F(GameFlow, TheSceneIsHeardFromThePlayersCarAcrossCarSwitches) {
  CarController* a = AddCar("a");
  CarController* b = AddCar("b", {10, 0, 0});
  // The sounds sit on a child object, while the listener is expected on the car itself.
  for (CarController* car : {a, b}) ctx.Create("Sounds", &car->Owner())->AddComponent<Zavrin::VehicleSFX>();
  GameController* g = AddGame();
  g->AllCars = {a, b};
  Frame();
  // Gives null unless exactly one listener is enabled, so both a silent scene and two competing
  // listeners fail the comparisons.
  auto heardFrom = [] {
    const auto& enabled = engine::AudioListener::Enabled();
    return enabled.size() == 1 ? &enabled.front()->Owner() : nullptr;
  };
  EXPECT_EQ(heardFrom(), &a->Owner());
  g->SetNextCar();
  Frame();
  EXPECT_EQ(heardFrom(), &b->Owner());
  // The component is gone from the car left behind, not merely disabled.
  EXPECT_EQ(a->Owner().GetComponent<engine::AudioListener>(), nullptr);
  g->SetNextCar();
  Frame();
  EXPECT_EQ(heardFrom(), &a->Owner()) << "back on the first car, with a single listener";
  EXPECT_FALSE(ctx.log.Contains("audio listeners are enabled"));
}

TEST_F(GameFlow, TimeScaleStaysWithinItsLimitsAndShowsWhenNotOne) {
  AddCar("car");
  GameController* g = AddGame();
  g->TimeScaleText = AddText();
  Frame();
  EXPECT_FALSE(g->TimeScaleText->Owner().ActiveSelf()) << "hidden at start";
  struct Row {
    float start, delta, scale;
    bool shown;
    const char* text;
  };
  // Each row sets its own starting scale, so the rows do not depend on one another. The range is
  // 0.1 to 2: 2 + 0.1 is held at 2, and 0.5 - 1 = -0.5 is raised to 0.1. At exactly 1 the label is
  // hidden, but its text is still updated.
  const std::vector<Row> rows = {
      {1, 0.1f, 1.1f, true, "Time scale: 1.1"},      // faster
      {1.1f, -0.1f, 1, false, "Time scale: 1"},      // back to normal: hidden
      {2, 0.1f, 2, true, "Time scale: 2"},           // the top limit holds
      {0.1f, -0.1f, 0.1f, true, "Time scale: 0.1"},  // and the bottom one
      {0.5f, -1, 0.1f, true, "Time scale: 0.1"},     // a big step stops at the limit
      {1, -0.5f, 0.5f, true, "Time scale: 0.5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.start << " + " << row.delta);
    // Set directly on the engine, past the controller, so the label follows only with the
    // ChangeTimeScale call.
    engine::Time::SetTimeScale(row.start);
    g->ChangeTimeScale(row.delta);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), row.scale);
    EXPECT_EQ(g->TimeScaleText->Owner().ActiveSelf(), row.shown);
    EXPECT_EQ(g->TimeScaleText->text, row.text);
  }

  // The = and - keys step by a tenth.
  engine::Time::SetTimeScale(1);
  Tap(SDL_SCANCODE_EQUALS);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.1f);
  Tap(SDL_SCANCODE_MINUS);
  Tap(SDL_SCANCODE_MINUS);
  // One step up and two down from 1: 1.1, then 1.0, then 0.9.
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.9f);

  // Without a label the scale still changes.
  engine::Text* label = g->TimeScaleText.Get();
  // The label is optional, so the controller has to change the scale without touching it. The
  // scale goes from 0.9 to 1.0 here, and the label is put back for the checks that follow.
  g->TimeScaleText = nullptr;
  g->ChangeTimeScale(0.1f);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
  g->TimeScaleText = label;

  // Tenths pile up binary rounding: five steps down from 1 still read as a half, and back up to 1.
  engine::Time::SetTimeScale(1);
  for (int i = 0; i < 5; ++i) Tap(SDL_SCANCODE_MINUS);
  EXPECT_EQ(g->TimeScaleText->text, "Time scale: 0.5");
  for (int i = 0; i < 5; ++i) Tap(SDL_SCANCODE_EQUALS);
  // Compared exactly and not within a float tolerance, since ten steps of a tenth must return to 1
  // itself for the label to hide again.
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(g->TimeScaleText->Owner().ActiveSelf());
}

TEST_F(GameFlow, DebugKeysNeedAGameController) {
  CarController* car = AddCar("car");
  // This input is created and bound by the test, so it works on a car without any GameController.
  // The first two keys then have nobody to reach: they must change nothing and log no error.
  auto* input = ctx.Add<CarControllerInput>("input");
  input->Initialize(car);
  Tap(SDL_SCANCODE_EQUALS);
  Tap(SDL_SCANCODE_F3);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);

  AddGame();
  Frame();
  Tap(SDL_SCANCODE_F3);
  // This rig has no scene manager, so the message is the proof that the key got through to the
  // controller's restart.
  EXPECT_TRUE(ctx.log.Contains("no scene manager to reload the scene with"));
}

// Restart reloads the active scene from its file through the scene manager. Two scenes on disk: a
// menu and a mode whose game controller may be kept across loads.
class GameFlowRestart : public ::testing::Test {
 protected:
  // Static because it runs as the initializer of `root`, before the other members exist. The
  // process id in the folder name keeps test processes running at the same time apart.
  static std::filesystem::path WriteFiles() {
    Zavrin::RegisterGameTypes();
    const auto root =
        std::filesystem::temp_directory_path() / ("zavrin-restart-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "settings");
    std::filesystem::create_directories(root / "scenes");
    // The order of this list gives the build indices the tests check: Menu is 0 and Mode is 1.
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before anything reads them.
    std::ofstream(root / "settings/build.json")
        << R"({"scenes": [{"name": "Menu", "path": "scenes/Menu.json"}, {"name": "Mode", "path": "scenes/Mode.json"}]})";
    std::ofstream(root / "scenes/Menu.json") << R"({"objects": [{"name": "Menu"}]})";
    std::ofstream(root / "scenes/Mode.json")
        << R"({"objects": [{"name": "Game", "components": [{"type": "GameController"}]}, {"name": "Marker"}]})";
    return root;
  }
  ~GameFlowRestart() override { std::filesystem::remove_all(root); }

  // Has to stay the first member. Members are initialized in declaration order, and the store is
  // opened on this folder, which must be written by then; the scene manager in turn needs the
  // runtime and the store declared above it.
  const std::filesystem::path root = WriteFiles();
  engine::LogCapture log;
  engine::FileAssetStore store{root.string()};
  engine::ScopedAssetStore scope{store};
  engine::Runtime runtime;
  engine::SceneManager scenes{runtime, store};
};

TEST_F(GameFlowRestart, ReloadsTheActiveSceneByItsBuildIndex) {
  ASSERT_TRUE(scenes.LoadScene("Mode"));
  runtime.Frame(0.02);
  GameController* first = GameController::Instance();
  ASSERT_NE(first, nullptr);
  // A Ref can be tested after its object is destroyed, whereas the raw pointer must not be used
  // once the scene has been reloaded.
  const engine::Ref<GameController> old = first;
  // The rename exists only in the live scene. After the reload, 'Marker' found again and 'Touched'
  // missing show that the objects came from the file.
  runtime.ActiveScene().Find("Marker")->SetName("Touched");

  first->RestartScene();
  // The outcome is checked only after a frame has run, which gives the requested reload its chance
  // to happen.
  runtime.Frame(0.02);
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
  EXPECT_NE(runtime.ActiveScene().Find("Marker"), nullptr) << "a fresh copy of the scene";
  EXPECT_EQ(runtime.ActiveScene().Find("Touched"), nullptr);
  EXPECT_FALSE(old) << "the old scene went";
  EXPECT_NE(GameController::Instance(), nullptr);
}

TEST_F(GameFlowRestart, AControllerKeptAcrossLoadsReloadsTheSceneThatIsActiveNow) {
  ASSERT_TRUE(scenes.LoadScene("Mode"));
  runtime.Frame(0.02);
  GameController* kept = GameController::Instance();
  ASSERT_NE(kept, nullptr);
  // Has to come before the Menu load, which would otherwise take the controller away along with
  // the Mode scene.
  runtime.DontDestroyOnLoad(kept->Owner());
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  runtime.Frame(0.02);
  runtime.ActiveScene().Find("Menu")->SetName("Touched");

  // Drops what the two loads logged, so that the error count covers the restart alone.
  log.Clear();
  kept->RestartScene();
  runtime.Frame(0.02);
  EXPECT_EQ(log.ErrorCount(), 0) << "its own scene is the persistent one, which has no build index";
  // Index 0 is the menu: the restart goes by the active scene and not by Mode, the scene the
  // controller came from.
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 0);
  EXPECT_NE(runtime.ActiveScene().Find("Menu"), nullptr) << "a fresh copy of the menu";
  EXPECT_EQ(runtime.ActiveScene().Find("Touched"), nullptr);
  EXPECT_EQ(GameController::Instance(), kept) << "the kept controller lives on";
}

}  // namespace
