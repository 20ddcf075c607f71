// The race standings on a round loop with two cars moved by hand: laps counted from the start line,
// lap times, positions that swap when one passes the other, and the finishing order.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ai/RaceStandings.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "foundation/IRaceStandings.h"
#include "support/DriverFixture.h"
#include "ui/RaceStateUI.h"

namespace {

using engine::Vector3;
using Zavrin::RaceStandings;

class Standings : public test::DriverWorld {
 protected:
  // A looped circle of 24 waypoints, 100 m across, started at its first waypoint.
  Zavrin::AIPath* Loop() {
    std::vector<test::PathPoint> points;
    for (int i = 0; i < 24; ++i) {
      const float a = static_cast<float>(i) / 24 * 2 * engine::Mathf::PI;
      points.push_back({{100 * std::sin(a), 50, 100 * std::cos(a)}});
    }
    return MakePath(points, true);
  }
  test::WheeledVehicle Car(const Vector3& at) {
    test::WheeledVehicle v = test::CreateWheeledVehicle(ctx, at);
    v.body->useGravity = false;
    return v;
  }
};

TEST_F(Standings, LapsPositionsLapTimesAndTheFinishingOrder) {
  Zavrin::AIPath* path = Loop();
  const float length = path->Length();
  // Both on the grid behind the line: a 10 m back, b 30 m back.
  test::WheeledVehicle a = Car(path->GetRoutePoint(length - 10).Position);
  test::WheeledVehicle b = Car(path->GetRoutePoint(length - 30).Position);
  RaceStandings* race = ctx.Add<RaceStandings>("race");
  race->Laps = 2;
  race->Cars = {a.vehicle, b.vehicle};
  ctx.Step();
  ASSERT_TRUE(race->Running());
  EXPECT_EQ(race->Standings()[0].Position, 1);
  EXPECT_EQ(race->Standings()[1].Position, 2);
  EXPECT_NEAR(race->Standings()[0].RaceDistance, -10, 0.6f);
  EXPECT_EQ(race->Standings()[0].LapsDone, 0);

  // a goes 1 m a step, b 1.5 m: b passes a, and both run two laps.
  float da = length - 10, db = length - 30;
  int changesSeen = 0;
  int lastLeader = 0;
  std::vector<int> lapsAtFinish;
  for (int step = 0; step < 4000 && !race->AllFinished(); ++step) {
    da += 1;
    db += 1.5f;
    a.root->SetPosition(path->GetRoutePoint(da).Position);
    b.root->SetPosition(path->GetRoutePoint(db).Position);
    ctx.Step();
    const int leader = race->AtPosition(1) == &race->Standings()[0] ? 0 : 1;
    if (leader != lastLeader) ++changesSeen;
    lastLeader = leader;
  }
  ASSERT_TRUE(race->AllFinished());
  EXPECT_EQ(changesSeen, 1) << "b passed a once";
  EXPECT_EQ(race->PositionChanges(), 1);
  const RaceStandings::Standing& sa = race->Standings()[0];
  const RaceStandings::Standing& sb = race->Standings()[1];
  ASSERT_EQ(race->FinishingOrder().size(), 2u);
  EXPECT_EQ(race->FinishingOrder()[0], 1) << "b first";
  EXPECT_EQ(sb.Position, 1);
  EXPECT_EQ(sa.LapsDone, 2);
  EXPECT_TRUE(sa.Finished);
  ASSERT_EQ(sa.LapTimes.size(), 2u);
  ASSERT_EQ(sb.LapTimes.size(), 2u);
  const float step = engine::Time::FixedDeltaTime();
  // A flying lap is the loop at the car's pace; the first lap also covers the grid.
  EXPECT_NEAR(sa.LapTimes[1], length / 1.0f * step, 3 * step);
  EXPECT_NEAR(sb.LapTimes[1], length / 1.5f * step, 3 * step);
  EXPECT_NEAR(sa.LapTimes[0], (length + 10) / 1.0f * step, 3 * step);
  EXPECT_NEAR(sb.LapTimes[0], (length + 30) / 1.5f * step, 3 * step);
  EXPECT_NEAR(sa.FinishTime, sa.LapTimes[0] + sa.LapTimes[1], 1e-3);
  // Finished cars hold their places and times.
  const double finish = sa.FinishTime;
  ctx.Step(20);
  EXPECT_EQ(sa.FinishTime, finish);
  EXPECT_EQ(sa.LapsDone, 2);
}

TEST_F(Standings, WithoutALoopThereIsNoRace) {
  StraightPath({0, 50, 0}, 0, 5);  // open
  RaceStandings* race = ctx.Add<RaceStandings>("race");
  ctx.Step();
  EXPECT_FALSE(race->Running());
  EXPECT_EQ(race->AtPosition(1), nullptr);
  ASSERT_EQ(ctx.log.ErrorCount(), 1);
  EXPECT_NE(ctx.log.Records().back().message.find("[race]"), std::string::npos);
}

// The dashboard's race readout bound to the car that starts last: it shows where the race puts the
// car, lap by lap, while the race runs, and goes away once every car is home.
TEST_F(Standings, TheRaceReadoutShowsThePlayersPositionAndLap) {
  Zavrin::AIPath* path = Loop();
  const float length = path->Length();
  test::WheeledVehicle a = Car(path->GetRoutePoint(length - 10).Position);
  test::WheeledVehicle b = Car(path->GetRoutePoint(length - 30).Position);
  RaceStandings* race = ctx.Add<RaceStandings>("race");
  race->Laps = 2;
  race->Cars = {a.vehicle, b.vehicle};
  ctx.runtime.BeginConstruction();
  engine::SceneObject* hud = ctx.Create("Race");
  auto* readout = hud->AddComponent<Zavrin::RaceStateUI>();
  readout->RaceStateGO = ctx.Create("Group", hud);
  readout->PositionText = ctx.Create("Position", readout->RaceStateGO.Get())->AddComponent<engine::Text>();
  readout->LapText = ctx.Create("Lap", readout->RaceStateGO.Get())->AddComponent<engine::Text>();
  readout->LapTimeText = ctx.Create("Time", readout->RaceStateGO.Get())->AddComponent<engine::Text>();
  ctx.runtime.EndConstruction();
  readout->Initialize(b.vehicle);
  ctx.Step();
  ASSERT_EQ(Zavrin::IRaceStandings::Current(), race);
  EXPECT_TRUE(readout->RaceStateGO->ActiveSelf());
  EXPECT_EQ(readout->PositionText->text, "2/2");
  EXPECT_EQ(readout->LapText->text, "Lap 1/2");

  Zavrin::RaceStanding standing;
  EXPECT_FALSE(race->TryGetStanding(*hud, standing)) << "not a car of the race";

  // b, the faster, passes a and both run their two laps.
  float da = length - 10, db = length - 30;
  std::set<std::string> shown;
  for (int step = 0; step < 4000 && !race->AllFinished(); ++step) {
    da += 1;
    db += 1.5f;
    a.root->SetPosition(path->GetRoutePoint(da).Position);
    b.root->SetPosition(path->GetRoutePoint(db).Position);
    ctx.Step();
    if (race->AllFinished()) break;
    const RaceStandings::Standing& sb = race->Standings()[1];
    ASSERT_TRUE(readout->RaceStateGO->ActiveSelf());
    ASSERT_TRUE(race->TryGetStanding(*b.root, standing));
    EXPECT_EQ(standing.Position, sb.Position);
    EXPECT_EQ(standing.Racers, 2);
    EXPECT_EQ(standing.Laps, 2);
    // The readout takes the race's word for it, updated the frame the race moves on.
    EXPECT_EQ(readout->PositionText->text, std::to_string(sb.Position) + "/2");
    if (!sb.Finished) {
      EXPECT_EQ(readout->LapText->text, "Lap " + std::to_string(sb.LapsDone + 1) + "/2");
    }
    shown.insert(readout->PositionText->text + " " + readout->LapText->text);
  }
  ASSERT_TRUE(race->AllFinished());
  EXPECT_TRUE(shown.count("2/2 Lap 1/2")) << "behind at the start";
  EXPECT_TRUE(shown.count("1/2 Lap 1/2")) << "past a on the first lap";
  EXPECT_TRUE(shown.count("1/2 Lap 2/2")) << "leading the last lap";
  EXPECT_EQ(Zavrin::IRaceStandings::Current(), nullptr) << "the race is over";
  ctx.Step();
  EXPECT_FALSE(readout->RaceStateGO->ActiveSelf());
}

// A race taken out of the scene while it runs leaves no standings behind for the readouts.
TEST_F(Standings, ARemovedRaceIsNoLongerTheCurrentOne) {
  Loop();
  test::WheeledVehicle a = Car({0, 50, 100});
  RaceStandings* race = ctx.Add<RaceStandings>("race");
  race->Cars = {a.vehicle};
  ctx.Step();
  ASSERT_EQ(Zavrin::IRaceStandings::Current(), race);
  ctx.runtime.DestroyImmediate(&race->Owner());
  EXPECT_EQ(Zavrin::IRaceStandings::Current(), nullptr);
}

}  // namespace
