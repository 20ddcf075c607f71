// Moving between the game's scenes: the mode and car choices stored on the way, the load behind the
// loading screen held back until it has been ready for a moment, respawn, and the adverts they show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GamePrefsRig.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/core/Time.h"
#include "engine/platform/SceneManager.h"
#include "game/InterstitialAdController.h"
#include "game/Menu.h"
#include "game/PauseTimer.h"
#include "game/SoundControl.h"
#include "support/FakeAdvertService.h"

namespace {

// Six scenes on disk in build order, each named by a root object "Scene N"; scenes 1-5 carry an
// advert controller and a menu whose loading screen starts hidden.
class SceneSwitch : public ::testing::Test {
 protected:
  static std::filesystem::path WriteFiles() {
    Zavrin::RegisterGameTypes();
    const auto root = std::filesystem::temp_directory_path() / ("zavrin-menu-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "settings");
    std::filesystem::create_directories(root / "scenes");
    std::string list = R"({"scenes": [)";
    for (int i = 0; i < 6; ++i) {
      list += (i ? "," : "") + fmt::format(R"({{"name": "S{0}", "path": "scenes/S{0}.json"}})", i);
      std::string objects = fmt::format(R"({{"name": "Scene {}"}})", i);
      if (i > 0) {
        objects += R"(, {"name": "Adverts", "components": [{"type": "InterstitialAdController"}]})";
      }
      objects += R"(, {"name": "Loading", "active": false, "id": 1},
                    {"name": "Menu", "components": [{"type": "Menu", "fields": {"loadScreen": {"ref": 1}}}]})";
      std::ofstream(root / fmt::format("scenes/S{}.json", i)) << R"({"objects": [)" << objects << "]}";
    }
    std::ofstream(root / "settings/build.json") << list << "]}";
    return root;
  }
  SceneSwitch() { engine::PreferenceStore::SetCurrent(&prefs); }
  ~SceneSwitch() override {
    engine::PreferenceStore::SetCurrent(nullptr);
    engine::Time::SetTimeScale(1);
    std::filesystem::remove_all(root);
  }

  void Open(int index) {
    ASSERT_TRUE(scenes.LoadScene(index));
    Frame();
  }
  void Frame(double seconds = 0.02) { runtime.Frame(seconds); }
  // The build index of the active scene, told by its marker.
  int Showing() {
    for (int i = 0; i < 6; ++i) {
      if (runtime.ActiveScene().Find("Scene " + std::to_string(i))) return i;
    }
    return -1;
  }
  Menu* TheMenu() { return runtime.ActiveScene().Find("Menu")->GetComponent<Menu>(); }
  bool LoadScreenShown() { return runtime.ActiveScene().Find("Loading")->ActiveSelf(); }
  // Frames of 0.02 s until the scene changes, at most `frames` of them (counted in frames: a paused
  // game has no game time).
  void RunUntilSwitched(int frames = 250) {
    const int from = Showing();
    for (int i = 0; i < frames && Showing() == from; ++i) Frame();
  }

  const std::filesystem::path root = WriteFiles();
  test::FakeAdvertService adverts;
  engine::LogCapture log;
  test::MemoryFileSystem files;
  engine::PreferenceStore prefs{"/prefs.json", files};
  engine::FileAssetStore store{root.string()};
  engine::ScopedAssetStore scope{store};
  engine::Runtime runtime;
  engine::SceneManager scenes{runtime, store};
};

TEST_F(SceneSwitch, ModeButtonsStoreTheModeAndOpenTheCarSelection) {
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    Open(0);
    Menu* menu = TheMenu();
    switch (mode) {
      case 1:
        menu->GoToChoose();
        break;
      case 2:
        menu->GoToChoose2();
        break;
      case 3:
        menu->GoToChoose3();
        break;
      case 4:
        menu->GoToChoose4();
        break;
    }
    EXPECT_EQ(prefs.GetInt("game"), mode);
    EXPECT_TRUE(LoadScreenShown());
    RunUntilSwitched();
    EXPECT_EQ(Showing(), 1);
  }
  prefs.SetInt("game", 3);
  Open(2);
  TheMenu()->GoToChooseToMenu();
  RunUntilSwitched();
  EXPECT_EQ(Showing(), 1);
  EXPECT_EQ(prefs.GetInt("game"), 3) << "untouched";
}

TEST_F(SceneSwitch, ACarButtonStoresTheCarAndOpensTheStoredModesScene) {
  struct Case {
    const char* what;
    int mode;  // stored "game"
    int car;   // index of the button pressed
    bool bought;
    int scene;  // expected after, -1 for no load
  };
  const Case cases[] = {
      {"car 1 in the race", 1, 0, false, 2},
      {"Choose3 with mode 4", 4, 2, false, 5},
      {"car 4 in mode 2", 2, 3, false, 3},
      {"a bought car 5 in mode 3", 3, 4, true, 4},
      {"a locked car 8 is not chosen", 1, 7, false, -1},
      {"mode 0 loads nothing", 0, 1, false, -1},
      {"mode -1 loads nothing", -1, 1, false, -1},
      {"mode 5 loads nothing", 5, 1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.DeleteAll();
    prefs.SetInt("game", c.mode);
    prefs.SetInt("car", 99);
    if (c.bought) prefs.SetInt("buy" + std::to_string(c.car + 1), 1);
    Open(1);
    TheMenu()->ChooseCar(c.car);
    if (c.scene < 0) {
      EXPECT_EQ(TheMenu()->Loading(), nullptr);
      for (int i = 0; i < 30; ++i) Frame();
      EXPECT_EQ(Showing(), 1);
      EXPECT_FALSE(LoadScreenShown());
      continue;
    }
    EXPECT_EQ(prefs.GetInt("car"), c.car);
    RunUntilSwitched();
    EXPECT_EQ(Showing(), c.scene);
  }
  EXPECT_TRUE(log.Contains("Preference \"game\" holds -1, not a mode 1..4; no scene loaded"));
  EXPECT_TRUE(log.Contains("Car 8 is not bought yet"));
}

// The scene is ready after a few frames, then waits the activation delay behind the loading screen.
TEST_F(SceneSwitch, TheNewSceneComesUpOnlyAfterItWasReadyForTheDelay) {
  prefs.SetInt("game", 1);
  Open(1);
  Menu* menu = TheMenu();
  menu->Choose1();
  const engine::AsyncOperation* load = menu->Loading();
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(load->AllowSceneActivation());
  double readyAt = -1;
  for (int i = 0; i < 500 && Showing() == 1; ++i) {
    if (readyAt < 0 && load->Progress() >= 0.9f) readyAt = engine::Time::GameTime();
    Frame(0.01);
    if (Showing() == 1) {
      EXPECT_TRUE(LoadScreenShown());
    }
  }
  ASSERT_EQ(Showing(), 2);
  EXPECT_GE(engine::Time::GameTime() - readyAt, Menu::kActivationDelay - 1e-9);
  EXPECT_LE(engine::Time::GameTime() - readyAt, Menu::kActivationDelay + 0.03);
}

TEST_F(SceneSwitch, ALoadStartedWhilePausedStillCompletes) {
  prefs.SetInt("game", 2);
  Open(1);
  PauseTimer pause;
  pause.Pause();
  TheMenu()->Choose2();
  RunUntilSwitched();
  EXPECT_EQ(Showing(), 3);
  EXPECT_EQ(engine::Time::TimeScale(), 1) << "the new scene does not start paused";
}

TEST_F(SceneSwitch, ASecondClickDuringALoadIsIgnored) {
  prefs.SetInt("game", 1);
  Open(1);
  Menu* menu = TheMenu();
  menu->Choose1();
  const engine::AsyncOperation* first = menu->Loading();
  prefs.SetInt("game", 4);
  menu->Choose2();
  EXPECT_EQ(menu->Loading(), first);
  menu->GoToChoose3();
  EXPECT_EQ(menu->Loading(), first);
  RunUntilSwitched();
  EXPECT_EQ(Showing(), 2);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Showing(), 2) << "no second switch follows";
}

TEST_F(SceneSwitch, ChoosingACarShowsTheLoadedAdvertBeforeTheLoad) {
  prefs.SetInt("game", 1);
  Open(1);
  Frame();
  adverts.FinishLoads(true);
  TheMenu()->Choose1();
  ASSERT_FALSE(adverts.ads.empty());
  EXPECT_EQ(adverts.ads.back()->shows, 1);
  RunUntilSwitched();
  EXPECT_EQ(Showing(), 2);
}

TEST_F(SceneSwitch, RespawnReloadsTheSceneEvenWithNoAdvertLoaded) {
  Open(4);
  runtime.ActiveScene().Find("Scene 4")->SetName("Scene 4 ");  // marks this copy: a reload brings a fresh one
  // The marker is renamed, so look for the fresh copy by hand.
  TheMenu()->Respawn();
  EXPECT_TRUE(log.Contains("Interstitial is not ready yet"));
  for (int i = 0; i < 250 && !runtime.ActiveScene().Find("Scene 4"); ++i) Frame();
  EXPECT_NE(runtime.ActiveScene().Find("Scene 4"), nullptr);
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 4);
}

TEST_F(SceneSwitch, RespawnWithoutAnAdvertControllerNamesTheSceneAndStillReloads) {
  Open(0);  // the main menu has none
  TheMenu()->Respawn();
  EXPECT_TRUE(log.Contains("has no InterstitialAdController; no advert shown"));
  EXPECT_TRUE(log.Contains("scene \"" + runtime.ActiveScene().Name() + "\""));
  EXPECT_NE(TheMenu()->Loading(), nullptr);
}

// The settings panel's menu button: straight back to the main menu, no loading screen, not paused.
TEST_F(SceneSwitch, TheSettingsMenuButtonOpensTheMainMenuInTheNextFrame) {
  Open(3);
  runtime.BeginConstruction();
  SoundControl* sound = runtime.ActiveScene().CreateObject("Sound")->AddComponent<SoundControl>();
  runtime.EndConstruction();
  Frame();
  PauseTimer pause;
  pause.Pause();
  sound->Menu();
  EXPECT_EQ(Showing(), 3) << "not from inside the click";
  Frame();
  EXPECT_EQ(Showing(), 0);
  EXPECT_EQ(engine::Time::TimeScale(), 1);
}

}  // namespace
