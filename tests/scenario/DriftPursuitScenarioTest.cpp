// The drift arena and the pursuit town, shipped, headless with real physics: the drift drivers lap
// the arena sliding through its bends; a pursuer waits for a target far off behind the buildings,
// notices it when it comes close or into sight, and closes in on a car driving the patrol path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/DriftAIControl.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceAIControl.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

// A bend, for the drift figure: the driver's aim point lies more than 15° off its nose.
constexpr float kBendAngle = 15;

TEST(DriftScenario, DriftDriversLapTheArenaSlidingThroughTheBends) {
  test::ShippedContent shipped;
  ASSERT_TRUE(shipped.Load("scenes/DriftArena.json"));
  test::SceneTestContext& ctx = shipped.ctx;
  std::vector<Zavrin::DriftAIControl*> drivers;
  for (const char* name : {"Drifter Coupe", "Drifter MuscleCar"}) {
    engine::SceneObject* o = ctx.Scene().Find(name);
    ASSERT_NE(o, nullptr) << name;
    drivers.push_back(o->GetComponent<Zavrin::DriftAIControl>());
    ASSERT_NE(drivers.back(), nullptr);
  }
  std::vector<double> start(drivers.size(), 0), slide(drivers.size(), 0);
  std::vector<int> bendSteps(drivers.size(), 0), handBrakeSteps(drivers.size(), 0);
  ctx.Step();
  for (size_t i = 0; i < drivers.size(); ++i) start[i] = drivers[i]->ProgressDistance();
  const int steps = static_cast<int>(120 / engine::Time::FixedDeltaTime());
  for (int s = 0; s < steps; ++s) {
    ctx.Step();
    for (size_t i = 0; i < drivers.size(); ++i) {
      Zavrin::DriftAIControl* d = drivers[i];
      if (std::fabs(d->LookAngle(d->TargetPointResult)) < kBendAngle || d->Car()->CurrentSpeed() < 5)
        continue;
      ++bendSteps[i];
      slide[i] += std::fabs(d->Car()->VelocityAngle());
      if (d->HandBrake()) ++handBrakeSteps[i];
    }
  }
  const float length = drivers.front()->AIPath->Length();
  for (size_t i = 0; i < drivers.size(); ++i) {
    SCOPED_TRACE(drivers[i]->Owner().Name());
    const double laps = (drivers[i]->ProgressDistance() - start[i]) / length;
    const double meanSlide = bendSteps[i] ? slide[i] / bendSteps[i] : 0;
    std::printf(
        "%s: %.2f laps of %.0f m in 120 s, mean drift angle in the bends %.1f deg over %d steps, hand brake "
        "in %d\n",
        drivers[i]->Owner().Name().c_str(), laps, length, meanSlide, bendSteps[i], handBrakeSteps[i]);
    EXPECT_GT(laps, 2.0);
    EXPECT_GT(meanSlide, 12.0) << "degrees: a car driven round on its tyres slides a few";
    EXPECT_GT(handBrakeSteps[i], 0) << "it threw the car in with the hand brake";
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

engine::SceneObject* Find(test::SceneTestContext& ctx, const char* name) {
  engine::SceneObject* o = ctx.Scene().Find(name);
  EXPECT_NE(o, nullptr) << name;
  return o;
}

// Puts a car down at rest on the street, facing `heading` degrees.
void Place(Zavrin::CarController& car, const engine::Vector3& at, float heading) {
  car.Owner().SetPosition(at);
  car.Owner().SetRotation(engine::Quaternion::Euler(0, heading, 0));
  car.RB()->SetVelocity(engine::Vector3::Zero());
  car.RB()->SetAngularVelocity(engine::Vector3::Zero());
}

TEST(PursuitScenario, PursuersWaitNoticeTheTargetAndCloseInOnItsPatrol) {
  test::ShippedContent shipped;
  ASSERT_TRUE(shipped.Load("scenes/PursuitTown.json"));
  test::SceneTestContext& ctx = shipped.ctx;
  // The car spawned at the first start (car 1 without a preference store).
  engine::SceneObject* player = Find(ctx, "Spawn Point/Hatchback");
  engine::SceneObject* first = Find(ctx, "Pursuer 1");
  engine::SceneObject* second = Find(ctx, "Pursuer 2");
  ASSERT_TRUE(player && first && second);
  auto* target = player->GetComponent<Zavrin::CarController>();
  auto* p1 = first->GetComponent<Zavrin::PursuitAIControl>();
  auto* p2 = second->GetComponent<Zavrin::PursuitAIControl>();
  ASSERT_TRUE(target && p1 && p2);

  // The player's car parked at its start, far off and behind the buildings: nobody moves.
  const engine::Vector3 post1 = first->Position(), post2 = second->Position();
  ctx.Simulate(12);
  EXPECT_FALSE(p1->InPursuit);
  EXPECT_FALSE(p2->InPursuit);
  EXPECT_LT((first->Position() - post1).Magnitude(), 0.3f) << "waits at its post";
  EXPECT_LT((second->Position() - post2).Magnitude(), 0.3f);

  // Into sight: 100 m straight down the street in front of the second pursuer, nothing between.
  Place(*target, post2 + second->Forward() * 100 + engine::Vector3{0, 0.3f, 0}, 270);
  const double shown = engine::Time::GameTime();
  while (!p2->InPursuit && engine::Time::GameTime() < shown + 6) ctx.Step();
  EXPECT_TRUE(p2->InPursuit);
  EXPECT_LE(engine::Time::GameTime() - shown, 5.05) << "seen at the next check";
  EXPECT_FALSE(p1->InPursuit);

  // Close by, behind the first: noticed at once.
  Place(*target, post1 - first->Forward() * 20 + engine::Vector3{0, 0.3f, 0}, 180);
  ctx.Step(2);
  EXPECT_TRUE(p1->InPursuit);

  // The target drives the patrol path with the second pursuer 35 m behind it on the same lane
  // (the first, left facing the wrong way at its post, sits this one out).
  first->SetActive(false);
  Zavrin::AIPath* patrol = Zavrin::AIPath::FirstPath();
  ASSERT_NE(patrol, nullptr);
  ASSERT_EQ(patrol->Owner().Name(), "Patrol Path");
  const auto heading = [](const engine::Vector3& d) { return std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg; };
  const Zavrin::RoutePoint ahead = patrol->GetRoutePoint(60), behind = patrol->GetRoutePoint(25);
  Place(*target, ahead.Position + engine::Vector3{0, 0.3f, 0}, heading(ahead.Direction));
  Place(*second->GetComponent<Zavrin::CarController>(), behind.Position + engine::Vector3{0, 0.3f, 0},
        heading(behind.Direction));
  target->Owner().AddComponent<Zavrin::RaceAIControl>();
  float nearest = 1e9f;
  double closedAt = -1;
  for (int s = 0; s < 20 / engine::Time::FixedDeltaTime(); ++s) {
    ctx.Step();
    const float gap = (second->Position() - player->Position()).Magnitude();
    nearest = std::min(nearest, gap);
    if (closedAt < 0 && gap < 8) closedAt = (s + 1) * engine::Time::FixedDeltaTime();
  }
  const double patrolled = target->GetComponent<Zavrin::RaceAIControl>()->ProgressDistance() - 60;
  std::printf(
      "patrol car drove %.0f m in 20 s; the pursuer closed from 35 m to 8 m in %.1f s, nearest %.1f m\n",
      patrolled, closedAt, nearest);
  EXPECT_GT(patrolled, 100) << "the target really drove its patrol";
  EXPECT_GT(closedAt, 0) << "the pursuer closed in: nearest " << nearest << " m";
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
  for (const auto& r : ctx.log.Records())
    if (r.level == engine::LogLevel::Error) ADD_FAILURE() << r.message;
}

}  // namespace
