// The car selection's showroom: one car and its panel shown at a time, opening on the stored car.
#include <gtest/gtest.h>

#include "GamePrefsRig.h"
#include "game/CarShowroom.h"

namespace {

class Showroom : public test::GamePrefsRig {
 protected:
  void Build() {
    Construct([&] {
      room = ctx.Add<CarShowroom>("showroom");
      for (int i = 0; i < 3; ++i) {
        stand[i] = ctx.Create("stand " + std::to_string(i));
        panel[i] = ctx.Create("panel " + std::to_string(i));
        room->stands.push_back(stand[i]);
        room->panels.push_back(panel[i]);
      }
    });
    ctx.Step();
  }
  // The one car shown, checking that its panel goes with it and nothing else shows; -1 when not one.
  int ShownCar() const {
    int shown = -1, count = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(stand[i]->ActiveSelf(), panel[i]->ActiveSelf()) << "car " << i;
      if (stand[i]->ActiveSelf()) shown = i, ++count;
    }
    return count == 1 ? shown : -1;
  }

  CarShowroom* room = nullptr;
  engine::SceneObject* stand[3] = {};
  engine::SceneObject* panel[3] = {};
};

TEST_F(Showroom, OpensOnTheStoredCarWhenItIsOne) {
  struct Case {
    const char* what;
    int stored;  // -1: no key
    int shown;
  };
  const Case cases[] = {
      {"no car stored yet", -1, 0}, {"car index 2", 2, 2},
      {"car index 1", 1, 1},        {"an index the room has no stand for", 5, 0},
      {"nonsense", 42, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.DeleteAll();
    if (c.stored >= 0) prefs.SetInt("car", c.stored);
    Build();
    EXPECT_EQ(ShownCar(), c.shown);
    EXPECT_EQ(room->Shown(), c.shown);
    ctx.Scene().Clear();
  }
}

TEST_F(Showroom, NextAndPreviousWrapAround) {
  Build();
  room->Next();
  EXPECT_EQ(ShownCar(), 1);
  room->Next();
  room->Next();
  EXPECT_EQ(ShownCar(), 0);
  room->Previous();
  EXPECT_EQ(ShownCar(), 2);
  room->Previous();
  EXPECT_EQ(ShownCar(), 1);
}

}  // namespace
