// The steps every computer driver shares, on a race driver floating above a straight path: the
// signed pedal, speed from the look angle, pedals from a target speed, steering towards a point,
// and the stuck recovery on a floor in front of a wall; the errors of bad set-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AITrigger.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceAIControl.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "support/DriverFixture.h"
#include "support/EventWatcher.h"

namespace {

using engine::Vector3;
using Zavrin::RaceAIControl;

class SharedSteps : public test::DriverWorld {
 protected:
  // A race driver at the start of a straight path along +z, its config given.
  RaceAIControl* Floating() {
    StraightPath({0, 50, 0}, 0, 30);
    auto* config = Config<Zavrin::RaceAIConfigAsset>("race");
    RaceAIControl* driver = AddDriver<RaceAIControl>(
        {0, 50, 0}, 0, [config](RaceAIControl& d) { d.AIConfigAsset = config; }, true);
    ctx.Step();
    return driver;
  }
};

TEST_F(SharedSteps, TheSignedPedalSplitsIntoThrottleAndBrake) {
  RaceAIControl* d = Floating();
  d->SetVertical(-0.4f);
  EXPECT_EQ(d->Acceleration(), 0);
  EXPECT_FLOAT_EQ(d->BrakeReverse(), 0.4f);
  EXPECT_FLOAT_EQ(d->Vertical(), 0.4f);
  d->SetVertical(0.7f);
  EXPECT_FLOAT_EQ(d->Acceleration(), 0.7f);
  EXPECT_EQ(d->BrakeReverse(), 0);
}

TEST_F(SharedSteps, SpeedFromTheLookAngleDipsToTheMinimumAtTheFactorAndRisesBeyond) {
  RaceAIControl* d = Floating();  // MinSpeed 6, LookAngleSppedFactor 30
  struct Case {
    float angle, f;
  } cases[] = {
      {0, 1},       // straight ahead: the top speed
      {15, 0.5f},   // half way to the factor
      {-15, 0.5f},  // the side does not matter
      {30, 0},      // at the factor: the minimum
      {45, 0.5f},   // beyond it the speed comes back ...
      {90, 1},      // ... in full from twice the factor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(d->SpeedFromLookAngle(c.angle, 46), 6 + c.f * 40, 1e-4f);
  }
  // Limited to the config's range whatever the top speed.
  EXPECT_FLOAT_EQ(d->SpeedFromLookAngle(0, 200), d->MaxSpeed());
  EXPECT_FLOAT_EQ(d->SpeedFromLookAngle(0, 1), d->MinSpeed());
}

TEST_F(SharedSteps, PedalsFromATargetSpeed) {
  RaceAIControl* d = Floating();
  struct Case {
    float speed, target, acceleration, brake;
  } cases[] = {
      {10, 20, 1, 0},     // twice too slow: full throttle
      {40, 20, 0, 0.5f},  // twice too fast: half brake
      {20, 25, 0.25f, 0},
      {0, 20, 1, 0},  // at a standstill: full throttle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Move(*d->Car(), {0, 0, c.speed});
    d->SetPedalsForSpeed(c.target);
    EXPECT_NEAR(d->Acceleration(), c.acceleration, 1e-5f);
    EXPECT_NEAR(d->BrakeReverse(), c.brake, 1e-5f);
  }
}

TEST_F(SharedSteps, SteeringTowardsAPointScalesTheLookAngleByTheMaximumSteerAngle) {
  RaceAIControl* d = Floating();
  d->Car()->Steer.MaxSteerAngle = 25;  // multiplier 2: 12.5 degrees off is full lock
  const Vector3 car = d->Owner().Position();
  struct Case {
    float degrees, horizontal;
  } cases[] = {
      {5, 0.4f},    // right of the nose: positive
      {-5, -0.4f},  // left: negative
      {20, 1},      // past full lock: limited
      {-170, -1},   // behind on the left
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const Vector3 point = car + Heading(c.degrees, 20) + Vector3{0, 3, 0};  // height does not count
    EXPECT_NEAR(d->LookAngle(point), c.degrees, 1e-3f);
    d->SteerTowards(point);
    EXPECT_NEAR(d->Horizontal(), c.horizontal, 1e-4f);
  }
}

// Boost zones: a zone with BoostProbability 1 always boosts from entering until leaving; one with 0
// never changes the boost; entering another zone ends the first one's boost.
TEST_F(SharedSteps, BoostZonesBoostFromEnteringUntilLeaving) {
  RaceAIControl* d = Floating();
  auto zone = [&](const char* name, float probability) {
    engine::SceneObject* o = ctx.Create(name);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    o->AddComponent<Zavrin::AITrigger>()->BoostProbability = probability;
    return box;
  };
  engine::BoxCollider* sure = zone("sure", 1);
  engine::BoxCollider* never = zone("never", 0);
  engine::BoxCollider* plain = ctx.Create("plain")->AddComponent<engine::BoxCollider>();

  d->OnTriggerEnter(*plain);
  EXPECT_EQ(d->ActiveTrigger(), nullptr) << "a volume without AITrigger is no zone";
  d->OnTriggerEnter(*sure);
  EXPECT_TRUE(d->Boost());
  EXPECT_EQ(d->ActiveTrigger(), sure->Owner().GetComponent<Zavrin::AITrigger>());
  d->OnTriggerExit(*plain);
  EXPECT_TRUE(d->Boost()) << "leaving something else keeps it";
  d->OnTriggerExit(*sure);
  EXPECT_FALSE(d->Boost());
  EXPECT_EQ(d->ActiveTrigger(), nullptr);

  d->OnTriggerEnter(*sure);
  d->OnTriggerEnter(*never);
  EXPECT_FALSE(d->Boost()) << "the lucky zone's boost ends on entering another";
  d->SetBoost(true);
  d->OnTriggerExit(*never);
  EXPECT_TRUE(d->Boost()) << "a zone of 0 never changes the boost";
}

// Against a wall with the throttle down: reverse for ReverseTime with mirrored steering after
// ReverseWaitTime, and a reset instead when stuck again within BetweenReverseTimeForReset of the end
// of a reverse. LastReverseTime starts at 0, so stuck before 6 s of game time resets at once.
TEST_F(SharedSteps, StuckAgainstAWallReversesThenResets) {
  test::AddFloor(ctx);
  engine::SceneObject* wall = ctx.Create("wall");
  wall->SetPosition({0, 1, 4});
  wall->AddComponent<engine::BoxCollider>()->size = {20, 2, 1};
  // The path leaves 8° to the right: the driver presses on with the wheel turned, so mirrored
  // steering shows.
  StraightPath({0, 0, 0}, 8, 30);
  auto* config = Config<Zavrin::RaceAIConfigAsset>("race");
  test::WheeledVehicle v;
  RaceAIControl* d = AddDriver<RaceAIControl>(
      {0, test::kTestVehicleRideHeight, 0}, 0, [config](RaceAIControl& r) { r.AIConfigAsset = config; },
      false, &v);
  test::EventWatcher<> resets(v.vehicle->BeforeResetVehicleAction);

  struct Reverse {
    double start = 0, end = 0;
    float steerBefore = 0, steerDuring = 0;
  };
  std::vector<Reverse> reverses;
  std::vector<double> resetTimes;
  size_t seenResets = 0;
  bool was = false;
  float steer = 0;
  for (int i = 0; i < 900; ++i) {  // 18 s
    ctx.Step();
    const double now = engine::Time::GameTime();
    if (d->Reverse && !was) reverses.push_back({now, 0, steer, d->Horizontal()});
    if (!d->Reverse && was) reverses.back().end = now;
    if (d->Reverse) {
      EXPECT_EQ(d->Acceleration(), 0) << now;
      EXPECT_GT(d->BrakeReverse(), 0.1f) << now;
    }
    if (resets.Count() > seenResets) {
      seenResets = resets.Count();
      resetTimes.push_back(now);
    }
    was = d->Reverse;
    steer = d->Horizontal();
  }
  ASSERT_FALSE(resetTimes.empty());
  ASSERT_FALSE(reverses.empty());
  // Before 6 s a stuck driver resets at once; the first reverse comes later.
  EXPECT_LT(resetTimes.front(), 6.0);
  EXPECT_GT(resetTimes.front(), 2.0) << "it waited ReverseWaitTime first";
  const Reverse& r = reverses.front();
  EXPECT_GT(r.start, 6.0);
  ASSERT_GT(r.end, 0);
  EXPECT_NEAR(r.end - r.start, 2.0, 0.05) << "ReverseTime";
  EXPECT_GT(std::fabs(r.steerBefore), 0.05f) << "it was steering when it gave up";
  // Pressed against the wall the car still shivers, so this step's aim differs from the last one's
  // in the sixth digit.
  EXPECT_NEAR(r.steerDuring, -r.steerBefore, 1e-4f) << "mirrored steering";
  // Stuck again within 6 s of the reverse's end: the car is reset, not reversed again.
  bool resetAfter = false;
  for (double t : resetTimes) resetAfter |= t > r.end && t < r.end + 6;
  EXPECT_TRUE(resetAfter);
  for (const Reverse& other : reverses) {
    if (&other == &r) continue;
    EXPECT_GT(other.start, r.end + 6) << "a second reverse only after BetweenReverseTimeForReset";
  }
}

// A broken set-up leaves the car standing on its hand brake, names the object, and the rest runs.
TEST_F(SharedSteps, BadSetUpsParkTheCarWithAnErrorNamingIt) {
  struct Case {
    const char* what;
    int waypoints;    // of the one path in the scene, -1 for none
    bool pathConfig;  // the path carries a config
    bool ownConfig;   // the driver carries one
    const char* error;
  } cases[] = {
      {"no path", -1, false, true, "AIPath not found"},
      {"one waypoint", 1, true, true, "fewer than two waypoints"},
      {"no config anywhere", 5, false, false, "AIConfig not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.log.Clear();
    Zavrin::AIPath* path = c.waypoints < 0 ? nullptr : StraightPath({0, 50, 0}, 0, c.waypoints);
    auto* config = Config<Zavrin::RaceAIConfigAsset>(std::string("race ") + c.what);
    if (path && c.pathConfig) path->AIConfigAsset = config;
    const std::string name = std::string("car ") + c.what;
    RaceAIControl* d = AddDriver<RaceAIControl>(
        {0, 50, 0}, 0,
        [&](RaceAIControl& r) {
          r.Owner().SetName(name);
          if (c.ownConfig) r.AIConfigAsset = config;
        },
        true);
    ctx.Step();
    EXPECT_FALSE(d->Enabled());
    EXPECT_TRUE(d->HandBrake());
    EXPECT_EQ(d->Acceleration(), 0);
    EXPECT_EQ(d->Car()->CarControl(), d) << "the car reads the parked driver";
    ASSERT_GE(ctx.log.ErrorCount(), 1);
    const std::string message = ctx.log.Records().back().message;
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_NE(message.find(name), std::string::npos) << message;
    if (path) ctx.runtime.DestroyImmediate(&path->Owner());
    ctx.runtime.DestroyImmediate(&d->Owner());
  }
}

}  // namespace
