// The game's eight cars on the car test bench, from their real templates: every car bought with points
// must beat every free car off the line and flat out, and each dearer one must clearly beat the
// cheaper ones. Only the full-throttle run is driven (0-100 and top speed), which keeps the test short.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/platform/EngineTypes.h"
#include "tools/CarTestBench.h"

namespace {

namespace fs = std::filesystem;

struct LineupCar {
  const char* id;
  int price;  // points to unlock; 0 for the free cars
  // Hand-set sanity bounds for the kind of car, wide enough for any sound tuning of it.
  float minZeroTo100, maxZeroTo100;  // s
  float minTopKmh, maxTopKmh;
};

const std::vector<LineupCar>& Cars() {
  static const std::vector<LineupCar> cars = {
      {"Hatchback", 0, 9, 16, 150, 200},          // small petrol four
      {"Saloon", 0, 7, 13, 180, 240},             // family four-door
      {"Pickup", 0, 8, 15, 150, 210},             // diesel, heavy
      {"Van", 0, 10, 19, 140, 190},               // diesel, heaviest and boxiest
      {"HotHatch", 900, 5, 8.5f, 210, 270},       // turbo four, front-wheel drive
      {"Coupe", 1500, 4, 7.5f, 230, 290},         // revvy V6
      {"MuscleCar", 2000, 3.5f, 6.5f, 250, 320},  // big V8, rear tyres the limit
      {"Supercar", 2500, 2.5f, 4.5f, 300, 370},   // V10, all-wheel drive
  };
  return cars;
}

std::string AssetsRoot() { return std::string(ZAVRIN_SOURCE_DIR) + "/assets"; }
std::string TemplatePath(const LineupCar& car) { return std::string("templates/cars/") + car.id + ".json"; }

struct Measured {
  const LineupCar* car;
  Zavrin::CarBenchFigures figures;
};

// The generator writes the templates; until all eight are there the lineup cannot be judged.
std::string FirstMissingTemplate() {
  for (const LineupCar& car : Cars()) {
    if (!fs::exists(fs::path(AssetsRoot()) / TemplatePath(car))) return TemplatePath(car);
  }
  return {};
}

// One full-throttle run per car, shared by the tests.
const std::vector<Measured>& Lineup() {
  static const std::vector<Measured> lineup = [] {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    std::vector<Measured> out;
    for (const LineupCar& car : Cars()) {
      Zavrin::TemplateCarCourse course(AssetsRoot(), TemplatePath(car));
      Zavrin::CarTestBench bench(course);
      Measured m{&car, {}};
      EXPECT_TRUE(bench.RunFullThrottle(m.figures)) << car.id;
      out.push_back(std::move(m));
    }
    return out;
  }();
  return lineup;
}

class CarLineup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = FirstMissingTemplate();
    if (!missing.empty()) GTEST_SKIP() << "no " << missing << " in the assets yet";
  }
};

TEST_F(CarLineup, EveryCarIsPlausibleForItsKind) {
  for (const Measured& m : Lineup()) {
    const LineupCar& c = *m.car;
    const Zavrin::CarBenchFigures& f = m.figures;
    // NaN fails both bounds: a car that never reaches 100 km/h is caught here.
    EXPECT_GE(f.zeroTo100, c.minZeroTo100) << c.id;
    EXPECT_LE(f.zeroTo100, c.maxZeroTo100) << c.id;
    EXPECT_GE(f.topSpeedKmh, c.minTopKmh) << c.id;
    EXPECT_LE(f.topSpeedKmh, c.maxTopKmh) << c.id;
    EXPECT_TRUE(f.notes.empty()) << c.id << ": " << (f.notes.empty() ? "" : f.notes.front());
    // The automatic box must work its way up from first: at least four upshifts after the launch.
    EXPECT_GE(f.shifts.size(), 5u) << c.id;
  }
}

TEST_F(CarLineup, EveryLockedCarBeatsEveryFreeCar) {
  for (const Measured& locked : Lineup()) {
    if (locked.car->price == 0) continue;
    for (const Measured& free : Lineup()) {
      if (free.car->price != 0) continue;
      EXPECT_LT(locked.figures.zeroTo100, free.figures.zeroTo100) << locked.car->id << " vs " << free.car->id;
      EXPECT_GT(locked.figures.topSpeedKmh, free.figures.topSpeedKmh)
          << locked.car->id << " vs " << free.car->id;
    }
  }
}

TEST_F(CarLineup, LockedCarsGetClearlyFasterWithPrice) {
  std::vector<const Measured*> locked;
  for (const Measured& m : Lineup()) {
    if (m.car->price > 0) locked.push_back(&m);
  }
  ASSERT_EQ(locked.size(), 4u);
  for (size_t i = 1; i < locked.size(); ++i) {
    const Measured& cheaper = *locked[i - 1];
    const Measured& dearer = *locked[i];
    ASSERT_GT(dearer.car->price, cheaper.car->price);  // the table lists them by price
    // "Clearly": at least 5 % quicker to 100 km/h and 5 % faster flat out than the next cheaper car.
    EXPECT_LT(dearer.figures.zeroTo100, 0.95f * cheaper.figures.zeroTo100)
        << dearer.car->id << " vs " << cheaper.car->id;
    EXPECT_GT(dearer.figures.topSpeedKmh, 1.05f * cheaper.figures.topSpeedKmh)
        << dearer.car->id << " vs " << cheaper.car->id;
  }
}

}  // namespace

namespace {

// The boost button through the same run: the locked cars carry a boost and it shortens their sprint;
// on the free cars, which have none, the button changes nothing at all.
TEST_F(CarLineup, LockedCarsHaveABoostThatShortensTheSprint) {
  for (const Measured& m : Lineup()) {
    SCOPED_TRACE(m.car->id);
    Zavrin::TemplateCarCourse course(AssetsRoot(), TemplatePath(*m.car));
    Zavrin::CarTestBench bench(course);
    bench.holdBoost = true;
    Zavrin::CarBenchFigures boosted;
    ASSERT_TRUE(bench.RunFullThrottle(boosted));
    if (m.car->price == 0) {
      EXPECT_EQ(boosted.zeroTo100, m.figures.zeroTo100);
    } else {
      // At least 1 %: the front-driven hot hatch turns most of it into wheelspin off the line.
      EXPECT_LT(boosted.zeroTo100, 0.99f * m.figures.zeroTo100);
      // A boost lasts seconds: flat out the car is as fast as without.
      EXPECT_NEAR(boosted.topSpeedKmh, m.figures.topSpeedKmh, 0.5f);
    }
  }
}

}  // namespace
