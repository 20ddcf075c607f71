// The player's progress between scenes: the shop spending score on the locked cars, the score label,
// the spawner creating the chosen car, the volume kept across launches and the pause buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GamePrefsRig.h"
#include "engine/assets/Template.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/BuyCar.h"
#include "game/PauseTimer.h"
#include "game/ScoreManager.h"
#include "game/SoundControl.h"
#include "game/SpawnCar.h"

namespace {

// A shop wired to four buttons and four locks. Index i in both arrays belongs to car i + 5, so
// index 0 is car 5 and index 3 is car 8.
class Shop : public test::GamePrefsRig {
 protected:
  Shop() {
    Construct([&] {
      shop = ctx.Add<BuyCar>("shop");
      engine::Button** buttons[] = {&button[0], &button[1], &button[2], &button[3]};
      for (int i = 0; i < 4; ++i) {
        *buttons[i] = ctx.Add<engine::Button>("car " + std::to_string(i + 5));
        lock[i] = ctx.Create("lock " + std::to_string(i + 5));
      }
      shop->Button5 = button[0], shop->Button6 = button[1], shop->Button7 = button[2],
      shop->Button8 = button[3];
      shop->Lock5 = lock[0], shop->Lock6 = lock[1], shop->Lock7 = lock[2], shop->Lock8 = lock[3];
    });
  }
  // Lets the table below choose the purchase by number. Numbers outside 5..8 do nothing.
  void Buy(int car) {
    switch (car) {
      case 5:
        return shop->Buy5();
      case 6:
        return shop->Buy6();
      case 7:
        return shop->Buy7();
      case 8:
        return shop->Buy8();
    }
  }
  // Car 5..8 can be chosen and shows no lock.
  bool Unlocked(int car) const {
    // Returns the button's state, and fails the test when the lock does not show the opposite.
    // `car` must be 5..8, as it indexes the arrays directly.
    const bool clickable = button[car - 5]->interactable;
    EXPECT_EQ(clickable, !lock[car - 5]->ActiveSelf()) << "car " << car << ": lock and button disagree";
    return clickable;
  }

  BuyCar* shop = nullptr;
  engine::Button* button[4] = {};
  engine::SceneObject* lock[4] = {};
};

TEST_F(Shop, AtStartOnlyCarsStoredAsExactlyOneAreUnlocked) {
  prefs.SetInt("buy5", 1);
  prefs.SetInt("buy6", 2);  // not a purchase
  prefs.SetInt("buy7", -1);
  // The keys were set after the shop was built, so they have to be read in this first frame.
  ctx.Step();
  EXPECT_TRUE(Unlocked(5));
  EXPECT_FALSE(Unlocked(6));
  EXPECT_FALSE(Unlocked(7));
  EXPECT_FALSE(Unlocked(8));
}

TEST_F(Shop, BuyingSpendsThePriceOnlyWhenTheScoreCoversIt) {
  struct Case {
    const char* what;
    int car;
    int score;
    int buyBefore;  // what the car's key holds before, -100 for missing
    int scoreAfter;
    int buyAfter;
  };
  // Each price (900, 1500, 2000, 2500) is tried at its exact value, and all but car 7's also one
  // point below. Change is kept: 1234 - 900 = 334.
  const Case cases[] = {
      {"one point short of car 5", 5, 899, -100, 899, 0},
      {"exactly car 5's price", 5, 900, -100, 0, 1},
      {"more than car 5's price keeps the change", 5, 1234, -100, 334, 1},
      {"one point short of car 6", 6, 1499, -100, 1499, 0},
      {"car 6 at its price", 6, 1500, -100, 0, 1},
      {"car 7 at its price", 7, 2000, -100, 0, 1},
      {"car 8 one point short", 8, 2499, -100, 2499, 0},
      {"car 8 at its price", 8, 2500, -100, 0, 1},
      {"a key holding 2 is no purchase: it is sold", 6, 1500, 2, 0, 1},
      {"already bought: not charged again", 5, 5000, 1, 5000, 1},
      {"a negative score buys nothing", 5, -900, -100, -900, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one shop and one store, so a car bought in an earlier row would otherwise
    // still count as unlocked in the check of the other cars.
    prefs.DeleteAll();
    prefs.SetInt("score", c.score);
    const std::string key = "buy" + std::to_string(c.car);
    if (c.buyBefore != -100) prefs.SetInt(key, c.buyBefore);
    // Brings the buttons and locks in line with the keys just written. No frame runs in this loop,
    // so the purchase must also refresh them itself.
    shop->CheckBuy();
    Buy(c.car);
    EXPECT_EQ(prefs.GetInt("score"), c.scoreAfter);
    EXPECT_EQ(prefs.GetInt(key), c.buyAfter);
    EXPECT_EQ(Unlocked(c.car), c.buyAfter == 1);
    for (int other = 5; other <= 8; ++other) {
      if (other != c.car) {
        EXPECT_FALSE(Unlocked(other)) << "car " << other;
      }
    }
  }
  // The bad score is treated as 0 for buying but stays stored as -900, as that row expects.
  EXPECT_TRUE(ctx.log.Contains("Preference \"score\" holds -900; read as 0"));
}

class Score : public test::GamePrefsRig {
 protected:
  Score() {
    Construct([&] {
      label = ctx.Add<engine::Text>("score text");
      ScoreManager* score = ctx.Add<ScoreManager>("score");
      score->scoreText = label;
    });
  }
  engine::Text* label = nullptr;
};

TEST_F(Score, TheLabelFollowsTheStoredScore) {
  ctx.Step();
  EXPECT_EQ(label->text, "0") << "a new player has no score";
  prefs.SetInt("score", 1530);  // a collision elsewhere adds to it
  // The score changed in the store without the label's owner being told, so the label has to pick
  // it up on the next frame.
  ctx.Step();
  EXPECT_EQ(label->text, "1530");
  prefs.SetInt("score", -40);
  // Three frames with the same bad value, to tell one log line from one per frame.
  ctx.Step(3);
  EXPECT_EQ(label->text, "0");
  EXPECT_EQ(ctx.log.Count("Preference \"score\" holds -40"), 1) << "logged once, not every frame";
}

class Spawner : public test::GamePrefsRig {
 protected:
  // A store of eight car templates, "car 0" .. "car 7", each placed 1 m above its own origin.
  void MakeCars() {
    // The originals live in a scene of their own. They bear the same names as the spawned cars,
    // and the tests count on a search of the game scene not finding them.
    engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
    for (int i = 0; i < 8; ++i) {
      engine::SceneObject* root = store.CreateObject("car " + std::to_string(i));
      root->SetLocalPosition({0, 1, 0});
      auto t = std::make_unique<engine::Template>();
      t->SetRoot(root);
      templates.push_back(ctx.assets.Add("templates/car" + std::to_string(i) + ".json", std::move(t)));
    }
  }
  // Call MakeCars() first if cars are wanted, and set the preferences before this: the first test
  // looks for the spawned car as soon as it returns, without running a frame.
  SpawnCar* MakeScene(bool withSpawnPoint = true) {
    SpawnCar* spawner = nullptr;
    Construct([&] {
      spawnPoint = ctx.Create("spawn point");
      spawnPoint->SetPosition({10, 0, -5});
      spawner = ctx.Add<SpawnCar>("spawner");
      for (engine::Template* t : templates) spawner->cars.emplace_back(t);
      if (withSpawnPoint) spawner->spawnPoint = spawnPoint;
    });
    return spawner;
  }

  // In the order of the "car" preference: index 0 is the template "car 0".
  std::vector<engine::Template*> templates;
  engine::SceneObject* spawnPoint = nullptr;
};

TEST_F(Spawner, CreatesTheChosenOwnedCarUnderTheSpawnPoint) {
  MakeCars();
  // The stored choice counts from 0 while the purchase keys count from 1, so choice 4 is car 5 and
  // depends on "buy5".
  struct Case {
    const char* what;
    int car;       // -100 for no key
    int bought;    // "buy" key of the chosen car, when it is one of 5..8
    int expected;  // index of the template spawned, -1 for none
  };
  const Case cases[] = {
      {"a new player without a choice drives car 1", -100, 0, 0},
      {"car 3", 2, 0, 2},
      {"the last free car", 3, 0, 3},
      {"car 5 bought", 4, 1, 4},
      {"car 8 bought", 7, 1, 7},
      {"car 5 not bought is never given away", 4, 0, -1},
      {"car 7 whose key holds 2", 6, 2, -1},
      {"car 9 does not exist", 8, 0, -1},
      {"\"car\" = 42", 42, 0, -1},
      {"a negative index", -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.DeleteAll();
    if (c.car != -100) prefs.SetInt("car", c.car);
    // Choices 4..7 are the ones with a purchase key, "buy5" to "buy8". The free cars and the
    // indices out of range get none.
    if (c.car >= 4 && c.car < 8) prefs.SetInt("buy" + std::to_string(c.car + 1), c.bought);
    SpawnCar* spawner = MakeScene();
    std::vector<engine::SceneObject*> made;
    // Each name is looked up both on its own and below the spawn point, so a car made in the wrong
    // place, or a second one, is counted too.
    for (int i = 0; i < 8; ++i) {
      const std::string name = "car " + std::to_string(i);
      if (engine::SceneObject* o = ctx.Scene().Find(name)) made.push_back(o);
      if (engine::SceneObject* o = ctx.Scene().Find("spawn point/" + name)) made.push_back(o);
    }
    if (c.expected < 0) {
      EXPECT_EQ(spawner->Spawned(), nullptr);
      EXPECT_TRUE(made.empty());
    } else {
      ASSERT_NE(spawner->Spawned(), nullptr);
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0], spawner->Spawned());
      EXPECT_EQ(made[0]->Name(), "car " + std::to_string(c.expected));
      EXPECT_EQ(made[0]->Parent(), spawnPoint);
      // The spawn point at (10, 0, -5) plus the template's own (0, 1, 0).
      EXPECT_EQ(made[0]->Position(), (engine::Vector3{10, 1, -5}))
          << "its own placement, from the spawn point";
    }
    // Cars below the spawn point go with it, so the others are removed here. This has to come
    // first, since it still asks each car for its parent.
    for (engine::SceneObject* o : made) {
      if (o->Parent() != spawnPoint) ctx.runtime.DestroyImmediate(o);
    }
    // The next row uses the same names, and leftovers would be found by its search.
    ctx.runtime.DestroyImmediate(spawnPoint);
    ctx.runtime.DestroyImmediate(&spawner->Owner());
  }
  EXPECT_TRUE(ctx.log.Contains("Preference \"car\" holds 8, not a car index 0..7"));
  EXPECT_TRUE(ctx.log.Contains("Preference \"car\" holds 4, a car that is not bought"));
}

TEST_F(Spawner, WithoutASpawnPointNamesTheSceneAndSpawnsNothing) {
  MakeCars();
  // A free car, so the missing spawn point is the one reason left for spawning nothing.
  prefs.SetInt("car", 1);
  SpawnCar* spawner = MakeScene(false);
  ctx.Step();
  EXPECT_EQ(spawner->Spawned(), nullptr);
  EXPECT_EQ(ctx.Scene().Find("car 1"), nullptr);
  EXPECT_EQ(ctx.Scene().Find("spawn point/car 1"), nullptr);
  EXPECT_TRUE(
      ctx.log.Contains("[spawner] SpawnCar without a spawn point in scene \"" + ctx.Scene().Name() + "\""));
}

TEST_F(Spawner, AtStartAsksFor120FramesAndFarSight) {
  // The test does not hand this camera to the spawner, which has to find it by itself and raise
  // its far clip from 300 to 1000.
  Construct([&] { ctx.Add<engine::Camera>("camera")->farClip = 300; });
  SpawnCar* spawner = MakeScene();
  // Set after the scene is built, so the 120 checked below must come from the frame that follows.
  engine::Application::SetTargetFrameRate(30);
  ctx.Step();
  EXPECT_EQ(engine::Application::TargetFrameRate(), 120);
  ASSERT_TRUE(spawner->cam);
  EXPECT_EQ(spawner->cam->farClip, 1000);
  // The frame rate is shared by the whole process, so the 120 is not left for later tests.
  engine::Application::SetTargetFrameRate(-1);
}

class Volume : public test::GamePrefsRig {
 protected:
  // The master volume outlives the scene, so it is put back to full for the tests that follow.
  ~Volume() override { engine::Audio::SetMasterVolume(1); }
  // Stands for one start of the game: new objects over whatever the preferences hold. The stored
  // volume is applied in the first frame after it.
  SoundControl* Launch() {
    SoundControl* sound = nullptr;
    Construct([&] {
      panel = ctx.Create("settings panel");
      // Closed from the start, so the volume has to reach a slider that is not showing.
      panel->SetActive(false);
      slider = ctx.Add<engine::Slider>("volume slider", panel);
      sound = ctx.Add<SoundControl>("sound");
      // The names mislead: `sliderSound` takes the slider, while the field called `slider` takes
      // the panel around it.
      sound->sliderSound = slider;
      sound->slider = panel;
    });
    return sound;
  }
  engine::SceneObject* panel = nullptr;
  engine::Slider* slider = nullptr;
};

TEST_F(Volume, FirstLaunchIsFullVolumeAndLaterLaunchesRestoreTheStoredOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int first;     // -100 for a missing key
    float stored;  // NaN for a missing key
    float expected;
    const char* logged;  // nullptr when nothing is wrong
  };
  // Stored volumes are held to 0..1, so 7 becomes 1 and -3 becomes 0. Without the "first" key the
  // stored volume is ignored, even a valid 0.25.
  const Case cases[] = {
      {"first launch", -100, nan, 1, nullptr},
      {"first launch ignores a stray volume", -100, 0.25f, 1, nullptr},
      {"later launch", 1, 0.4f, 0.4f, nullptr},
      {"later launch, muted", 1, 0, 0, nullptr},
      {"a volume of 7 is clamped", 1, 7, 1, "Preference \"volume\" holds 7; clamped to 1"},
      {"a negative volume is clamped", 1, -3, 0, "Preference \"volume\" holds -3; clamped to 0"},
      {"no volume after the first launch", 1, nan, 1, "Preference \"volume\" holds no usable number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.DeleteAll();
    if (c.first != -100) prefs.SetInt("first", c.first);
    // NaN is not equal to itself, so the missing key cannot be told with a plain comparison.
    if (!std::isnan(c.stored)) prefs.SetFloat("volume", c.stored);
    // No row expects 0.5, so the master volume must have been set by the launch itself.
    engine::Audio::SetMasterVolume(0.5f);
    SoundControl* sound = Launch();
    ctx.Step();
    EXPECT_FLOAT_EQ(slider->value, c.expected);
    // The corrected value is written back as well. The default of -1 would give away a key that is
    // still missing.
    EXPECT_FLOAT_EQ(prefs.GetFloat("volume", -1), c.expected);
    EXPECT_EQ(prefs.GetInt("first"), 1);
    EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), c.expected);
    if (c.logged) {
      EXPECT_TRUE(ctx.log.Contains(c.logged));
    }
    ctx.runtime.DestroyImmediate(&sound->Owner());
    ctx.runtime.DestroyImmediate(panel);
  }
}

TEST_F(Volume, TheSliderSetsTheStoredAndTheMasterVolume) {
  // Without this key the launch would count as the first and ignore the stored 0.8.
  prefs.SetInt("first", 1);
  prefs.SetFloat("volume", 0.8f);
  Launch();
  // Lets start-up finish, so that restoring 0.8 cannot undo the 0.3 set next.
  ctx.Step();
  slider->SetValue(0.3f);
  ctx.Step();
  EXPECT_FLOAT_EQ(prefs.GetFloat("volume"), 0.3f);
  EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), 0.3f);
}

// One method both opens and closes, and the flag and the panel have to change together within the
// call, with no frame in between.
TEST_F(Volume, SettingsOpensAndClosesThePanel) {
  SoundControl* sound = Launch();
  ctx.Step();
  EXPECT_FALSE(panel->ActiveSelf());
  sound->Settings();
  EXPECT_TRUE(sound->isOpen);
  EXPECT_TRUE(panel->ActiveSelf());
  sound->Settings();
  EXPECT_FALSE(sound->isOpen);
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST(PauseTimerTest, PauseStopsGameTimeAndPlayRestartsIt) {
  test::SceneTestContext ctx;
  PauseTimer* pause = ctx.Add<PauseTimer>("pause");
  pause->Pause();
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  // Read after the pause. The five frames still run, but at scale 0 each adds exactly nothing, so
  // the times can be compared for equality.
  const double before = engine::Time::GameTime();
  ctx.Step(5);
  EXPECT_EQ(engine::Time::GameTime(), before);
  // The time scale is global, so this also leaves time running for the tests that follow.
  pause->Play();
  EXPECT_EQ(engine::Time::TimeScale(), 1);
  ctx.Step(5);
  EXPECT_GT(engine::Time::GameTime(), before);
}

}  // namespace
