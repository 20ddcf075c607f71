// A path driver that has left its path for good goes back onto it: lost far from its place, making
// no progress along the path, or reset when stuck while well off the road. Each car floats over a
// straight path and is slid by hand, so it keeps moving (faster than the stuck test's 1 m/s) and
// nothing else intervenes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ai/RaceAIControl.h"
#include "engine/core/Time.h"
#include "support/DriverFixture.h"
#include "support/EventWatcher.h"

namespace {

using engine::Vector3;
using Zavrin::RaceAIControl;

class PathRecovery : public test::DriverWorld {
 protected:
  struct Car {
    RaceAIControl* driver = nullptr;
    test::WheeledVehicle v;
  };
  // A racer floating `aside` metres right of the middle (100 m) of a straight path along +z that
  // starts at `origin`, `above` metres over it, facing across the path (+x).
  Car Beside(const Vector3& origin, float aside, float above) {
    Zavrin::AIPath* path = StraightPath(origin, 0, 40);
    auto* config = Config<Zavrin::RaceAIConfigAsset>("race " + std::to_string(++cars_));
    Car car;
    car.driver = AddDriver<RaceAIControl>(
        origin + Vector3{aside, above, 100}, 90,
        [&](RaceAIControl& d) {
          d.AIConfigAsset = config;
          d.AIPath = path;
        },
        true, &car.v);
    return car;
  }
  // Put back onto the path at its place (100 m along, lifted half a metre), facing along it.
  static void ExpectOnThePath(const Vector3& at, const Vector3& forward, const Vector3& origin) {
    EXPECT_NEAR(at.x, origin.x, 0.05f);
    EXPECT_NEAR(at.y, origin.y + 0.5f, 0.05f);
    EXPECT_NEAR(at.z, origin.z + 100, 0.6f);
    EXPECT_GT(forward.z, 0.999f) << "facing along the path";
  }

 private:
  int cars_ = 0;
};

// The car slides back along the path at 1.5 m/s wherever it is, so its progress never grows.
// Farther than 30 m from its place (seen from above) it is put back after 10 s; nearer, or far only
// by height, after 15 s without progress; creeping forward along the path it is never put back.
TEST_F(PathRecovery, LostOrNotProgressingTheCarGoesBackOntoThePath) {
  struct Case {
    const char* what;
    float aside, above;
    Vector3 velocity;
    double resetAt;  // seconds, negative for never within 20 s
  } cases[] = {
      {"40 m aside: lost", 40, 0, {0, 0, -1.5f}, 10},
      {"15 m aside, 40 m above: near seen from above", 15, 40, {0, 0, -1.5f}, 15},
      {"5 m aside: no progress", 5, 0, {0, 0, -1.5f}, 15},
      {"on the path, creeping forward", 0, 0, {0, 0, 1.5f}, -1},
  };
  struct Watched {
    Vector3 origin;
    Car car;
    std::optional<test::EventWatcher<>> resets;
    double resetAt = -1;
    Vector3 afterReset;
    Vector3 forwardAfterReset;
  };
  std::vector<Watched> watched(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    Watched& w = watched[i];
    w.origin = {1000.0f * static_cast<float>(i), 50, 0};
    w.car = Beside(w.origin, cases[i].aside, cases[i].above);
    w.resets.emplace(w.car.v.vehicle->BeforeResetVehicleAction);
  }
  for (int step = 0; step < 1000; ++step) {
    for (size_t i = 0; i < std::size(cases); ++i)
      if (watched[i].resetAt < 0) watched[i].car.v.body->SetVelocity(cases[i].velocity);
    ctx.Step();
    for (Watched& w : watched) {
      if (w.resetAt >= 0 || w.resets->Count() == 0) continue;
      w.resetAt = engine::Time::GameTime();
      w.afterReset = w.car.driver->Owner().Position();
      w.forwardAfterReset = w.car.driver->Owner().Forward();
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Watched& w = watched[i];
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(w.car.driver->Enabled());
    if (c.resetAt < 0) {
      EXPECT_LT(w.resetAt, 0) << "put back at " << w.resetAt << " s";
      EXPECT_GT(w.car.driver->ProgressDistance(), 120) << "it moved on along the path";
      continue;
    }
    ASSERT_GE(w.resetAt, 0) << "never put back";
    // Counted in fixed steps: the step that takes the time past the limit, give or take one.
    EXPECT_GT(w.resetAt, c.resetAt - 0.03);
    EXPECT_LT(w.resetAt, c.resetAt + 0.1);
    ExpectOnThePath(w.afterReset, w.forwardAfterReset, w.origin);
  }
}

// A stuck reset leaves a car on the road upright where it stands (the next reverse gets it off the
// wall); more than 8 m from its place it goes onto the path instead, facing along it.
TEST_F(PathRecovery, AStuckResetFarFromThePlacePutsTheCarOnThePath) {
  struct Case {
    const char* what;
    float aside;
    bool ontoPath;
  } cases[] = {
      {"5 m aside: stays", 5, false},
      {"7.5 m aside: stays", 7.5f, false},
      {"8.5 m aside: onto the path", 8.5f, true},
      {"12 m aside: onto the path", 12, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Vector3 origin{1000.0f * static_cast<float>(i), 50, 0};
    Car car = Beside(origin, c.aside, 0);
    ctx.Step();
    const Vector3 before = car.driver->Owner().Position();
    car.driver->ResetStuckCar();
    ctx.Step();
    if (c.ontoPath) {
      ExpectOnThePath(car.driver->Owner().Position(), car.driver->Owner().Forward(), origin);
    } else {
      const Vector3 at = car.driver->Owner().Position();
      EXPECT_NEAR(at.x, before.x, 0.05f);
      EXPECT_NEAR(at.z, before.z, 0.05f);
      EXPECT_GT(at.y, before.y + 1) << "lifted where it stood";
      EXPECT_GT(car.driver->Owner().Forward().x, 0.999f) << "still facing across the path";
    }
  }
}

}  // namespace
