// The race readout: position, lap and lap time from the race's standings, hidden without a race.
#include <gtest/gtest.h>

#include <map>

#include "HudFixture.h"
#include "foundation/IRaceStandings.h"
#include "ui/RaceStateUI.h"

namespace {

// Stands in for a race: a test fills cars and the readout asks through the interface. Keys are raw
// object addresses, so an entry must go when its car is destroyed. A car without an entry gets
// false and the standing is left untouched.
class FakeRace : public Zavrin::IRaceStandings {
 public:
  std::map<const engine::SceneObject*, Zavrin::RaceStanding> cars;
  bool TryGetStanding(const engine::SceneObject& car, Zavrin::RaceStanding& standing) const override {
    const auto it = cars.find(&car);
    if (it == cars.end()) return false;
    standing = it->second;
    return true;
  }
};

class RaceReadout : public test::HudFixture {
 protected:
  RaceReadout() {
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("Race");
    readout = root->AddComponent<Zavrin::RaceStateUI>();
    // The group is a child of the readout's object, so hiding it leaves the readout active and
    // able to show it again.
    readout->RaceStateGO = Node("Group", root);
    readout->PositionText = TextNode("Position", readout->RaceStateGO.Get());
    readout->LapText = TextNode("Lap", readout->RaceStateGO.Get());
    readout->LapTimeText = TextNode("Time", readout->RaceStateGO.Get());
    ctx.runtime.EndConstruction();
    car = AddCar();
    readout->Initialize(car);
  }
  // The global pointer may still refer to the race member, which is destroyed right after this
  // body.
  ~RaceReadout() override { Zavrin::IRaceStandings::SetCurrent(nullptr); }

  Zavrin::RaceStateUI* readout = nullptr;
  test::DashCar* car = nullptr;
  FakeRace race;
};

TEST_F(RaceReadout, ShowsPositionLapAndLapTime) {
  struct Case {
    Zavrin::RaceStanding standing;
    const char *position, *lap, *time;
  };
  // A standing lists position, cars, lap, laps and seconds. 61.05 s splits into 1 minute and 1.05
  // s, and the seconds are padded to two digits: 1:01.0.
  const Case cases[] = {
      {{2, 4, 1, 3, 42.34f}, "2/4", "Lap 1/3", "0:42.3"},
      {{1, 4, 2, 3, 61.05f}, "1/4", "Lap 2/3", "1:01.0"},  // tenths cut, not rounded
      {{4, 4, 3, 3, 0.0f}, "4/4", "Lap 3/3", "0:00.0"},
      {{3, 8, 1, 5, 600.0f}, "3/8", "Lap 1/5", "10:00.0"},
  };
  Zavrin::IRaceStandings::SetCurrent(&race);
  for (const Case& c : cases) {
    race.cars[&car->Owner()] = c.standing;
    ctx.Step();
    EXPECT_TRUE(readout->RaceStateGO->ActiveSelf());
    EXPECT_EQ(readout->PositionText->text, c.position);
    EXPECT_EQ(readout->LapText->text, c.lap);
    EXPECT_EQ(readout->LapTimeText->text, c.time);
  }
}

TEST_F(RaceReadout, HiddenWithoutARaceOrWhenTheCarIsNotInIt) {
  ctx.Step();
  EXPECT_FALSE(readout->RaceStateGO->ActiveSelf()) << "no race";
  Zavrin::IRaceStandings::SetCurrent(&race);
  ctx.Step();
  EXPECT_FALSE(readout->RaceStateGO->ActiveSelf()) << "a race without this car";
  race.cars[&car->Owner()] = {1, 2, 1, 1, 5};
  ctx.Step();
  EXPECT_TRUE(readout->RaceStateGO->ActiveSelf());
  Zavrin::IRaceStandings::SetCurrent(nullptr);
  ctx.Step();
  EXPECT_FALSE(readout->RaceStateGO->ActiveSelf()) << "the race ended";
  Zavrin::IRaceStandings::SetCurrent(&race);
  ctx.Step();
  // Stops here if the group is hidden, since the last check would then pass without proving
  // anything.
  ASSERT_TRUE(readout->RaceStateGO->ActiveSelf());
  // The entry is dropped before the car because its key is the car's address. The fixture's car
  // pointer must not be used after the destruction.
  race.cars.clear();
  ctx.runtime.DestroyImmediate(&car->Owner());
  ctx.Step();
  EXPECT_FALSE(readout->RaceStateGO->ActiveSelf()) << "the car is gone";
}

}  // namespace
