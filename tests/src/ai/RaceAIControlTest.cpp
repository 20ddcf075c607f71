// The race driver on small fixtures: matching a slower car ahead by its aggressiveness, seeing cars
// through their detection boxes with the front and flank rays, the sideways shift within the
// overtaking room and the return to the line, and stopping at the end of an open path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/RaceAIControl.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "support/DriverFixture.h"

namespace {

using engine::Vector3;
using Zavrin::RaceAIControl;

class RaceDriver : public test::DriverWorld {
 protected:
  // A race driver floating at the start of a straight path along +z (speed limit 30, room 2 m to
  // the left and 4 m to the right), with its own race config.
  RaceAIControl* Floating(float aggressiveness = 0.5f, std::vector<test::PathPoint> points = {}) {
    if (points.empty()) {
      for (int i = 0; i < 30; ++i) points.push_back({{0, 50, 10.0f * i}, 30, 2, 4});
    }
    MakePath(points, false);
    auto* config = Config<Zavrin::RaceAIConfigAsset>("race");
    config->RaceAIConfig.Aggressiveness = aggressiveness;
    RaceAIControl* driver = AddDriver<RaceAIControl>(
        {0, 50, 0}, 0, [config](RaceAIControl& d) { d.AIConfigAsset = config; }, true);
    ctx.Step();
    return driver;
  }
  // Another car, floating, with its detection box: the one the driver sees.
  test::WheeledVehicle Other(const Vector3& position) {
    test::WheeledVehicle v = test::CreateWheeledVehicle(ctx, position);
    v.body->useGravity = false;
    ctx.Step();  // its box joins the world
    return v;
  }
};

// Right behind a slower car the driver takes the blend of that car's speed and its own target given
// by its aggressiveness; further off it recovers its own target over ObstacleHitDistance.
TEST_F(RaceDriver, MatchesASlowerCarAheadByItsAggressiveness) {
  struct Case {
    float aggressiveness, distance, targetSpeed;
  } cases[] = {
      // own target 30 (the path's limit), the car ahead at 10 m/s, ObstacleHitDistance 15
      {0, 2, 10},                     // closer than 2 m: its speed
      {0.5f, 2, 20},                  // half way between
      {1, 2, 30},                     // ignores it
      {0, 9.5f, 20},                  // half of the recovery: (9.5 - 2) / 15
      {0.5f, 9.5f, 25}, {0, 17, 30},  // beyond the recovery
      {0, 40, 30},
  };
  RaceAIControl* d = Floating();
  test::WheeledVehicle ahead = Other({0, 50, 60});
  ahead.body->SetVelocity({0, 0, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aggressiveness << " at " << c.distance << " m");
    d->RaceAIConfig.Aggressiveness = c.aggressiveness;
    Move(*d->Car(), {0, 0, 20});
    d->AheadRB = ahead.body;
    d->DistanceToAheadCollider = c.distance;
    d->ForwardMove();
    // Pedals for the target at 20 m/s: (target / 20 - 1).
    const float pedal = c.targetSpeed / 20 - 1;
    EXPECT_NEAR(d->Acceleration(), std::max(pedal, 0.0f), 1e-4f);
    EXPECT_NEAR(d->BrakeReverse(), std::max(-pedal, 0.0f), 1e-4f);
  }
  // Nobody ahead: its own target alone.
  d->AheadRB = nullptr;
  d->ForwardMove();
  EXPECT_NEAR(d->Acceleration(), 0.5f, 1e-4f);
}

// A slower car 10 m ahead, off to the left, is caught by the left front ray only: the target speed
// is pulled towards its speed and the line starts moving right, faster the nearer the car.
TEST_F(RaceDriver, TheLeftFrontRaySeesACarAheadAndTheLineMovesRight) {
  RaceAIControl* d = Floating();
  const float front = d->Car()->Bounds().center.z + d->Car()->Bounds().extents.z;
  test::WheeledVehicle ahead = Other({-1.5f, 50, front + 10 + 2.1f});
  ahead.body->SetVelocity({0, 0, 10});
  Move(*d->Car(), {0, 0, 20});
  d->LastMainHitsTime = -1;  // probe now
  d->UpdateMainHits();
  EXPECT_TRUE(d->MainHits[0].collider) << "left front ray";
  EXPECT_FALSE(d->MainHits[1].collider) << "right front ray";
  EXPECT_FALSE(d->MainHits[2].collider) << "centre ray";
  EXPECT_EQ(d->AheadRB.Get(), ahead.body);
  EXPECT_NEAR(d->DistanceToAheadCollider, 10, 0.3f);

  const float distance = d->DistanceToAheadCollider;
  d->ForwardMove();
  EXPECT_NEAR(d->CurrentHorizontalOffset, (1 - distance / 15) * engine::Time::FixedDeltaTime() * 3, 1e-5f);
  EXPECT_LT(d->Acceleration(), 30.0f / 20 - 1 - 0.05f) << "slower than its own target";
  // The shift is a world vector to the right of the direction of travel.
  EXPECT_GT(d->HorizontalOffset.x, 0);

  // A front probe that sees nothing clears the car ahead.
  ahead.root->SetPosition({-1.5f, 50, 200});
  ctx.Step();
  d->LastMainHitsTime = -1;
  d->UpdateMainHits();
  EXPECT_FALSE(d->AheadRB);
  EXPECT_FALSE(d->MainHits[0].collider);
}

// Which way the line goes for each combination of front and flank hits (room 2 m left, 4 m right).
TEST_F(RaceDriver, TheProbesChooseTheSideToPassOn) {
  RaceAIControl* d = Floating();
  test::WheeledVehicle other = Other({30, 50, 0});
  d->ForwardMove();  // the aim point and its room
  const engine::Ref<engine::Collider> box = other.root->GetComponentInChildren<engine::BoxCollider>();
  ASSERT_TRUE(box);
  struct Case {
    const char* what;
    float left, right, centre;  // hit distances of the front rays, 0 for none
    bool leftFlank, rightFlank;
    float offset, desired;
  } cases[] = {
      {"both outer rays, equal", 8, 8, 0, false, false, 0, -2},
      {"both, the left nearer", 6, 8, 0, false, false, 0, 4},
      {"both, the right nearer", 8, 6, 0, false, false, 0, -2},
      {"left only", 8, 0, 0, false, false, 0, 4},
      {"right only", 0, 8, 0, false, false, 0, -2},
      {"centre only, on the line", 0, 0, 5, false, false, 0, -2},
      {"centre only, passing right", 0, 0, 5, false, false, 0.5f, 4},
      {"centre only, passing left", 0, 0, 5, false, false, -0.5f, -2},
      {"clear, right of the line, left flank clear", 0, 0, 0, false, false, 1.5f, 0},
      {"clear, right of the line, a car alongside on the left", 0, 0, 0, true, false, 1.5f, 1.5f},
      {"clear, left of the line, right flank clear", 0, 0, 0, false, false, -1.5f, 0},
      {"clear, left of the line, a car alongside on the right", 0, 0, 0, false, true, -1.5f, -1.5f},
      {"clear, left of the line, only the left flank hit", 0, 0, 0, true, false, -1.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = [&](engine::RaycastHit& hit, bool struck, float distance) {
      hit = engine::RaycastHit{};
      if (struck) {
        hit.collider = box;
        hit.distance = distance;
      }
    };
    set(d->MainHits[0], c.left > 0, c.left);
    set(d->MainHits[1], c.right > 0, c.right);
    set(d->MainHits[2], c.centre > 0, c.centre);
    set(d->AdditionalHits[0], c.leftFlank, 3);
    set(d->AdditionalHits[1], c.rightFlank, 3);
    d->CurrentHorizontalOffset = c.offset;
    EXPECT_FLOAT_EQ(d->DesiredHorizontalOffset(), c.desired);
  }
  // With no aim offset both outer rays always send it left.
  d->BaseAIConfig.OffsetToTargetPoint = 0;
  d->MainHits[0].collider = box;
  d->MainHits[0].distance = 6;
  d->MainHits[1].collider = box;
  d->MainHits[1].distance = 8;
  EXPECT_FLOAT_EQ(d->DesiredHorizontalOffset(), -2);
}

// A car alongside on the left keeps a driver that sits 2 m right of the line where it is; once the
// flank ray is clear it drifts back at a fifth of the shift speed.
TEST_F(RaceDriver, StaysOutWhileACarIsAlongsideThenReturnsToTheLine) {
  RaceAIControl* d = Floating();
  // Half a length ahead: a ray never sees a box it starts inside.
  test::WheeledVehicle alongside = Other({-2.8f, 50, 3});
  d->CurrentHorizontalOffset = 2;
  d->LastAdditionalHitsTime = -1;
  d->UpdateAdditionalHits();
  ASSERT_TRUE(d->AdditionalHits[0].collider) << "left flank ray";
  EXPECT_FALSE(d->AdditionalHits[1].collider);
  d->ForwardMove();
  EXPECT_FLOAT_EQ(d->CurrentHorizontalOffset, 2);

  alongside.root->SetPosition({-2.8f, 50, 300});
  ctx.Step();
  d->CurrentHorizontalOffset = 2;
  d->LastAdditionalHitsTime = -1;
  d->UpdateAdditionalHits();
  ASSERT_FALSE(d->AdditionalHits[0].collider);
  d->ForwardMove();
  EXPECT_NEAR(d->CurrentHorizontalOffset, 2 - 0.2f * 3 * engine::Time::FixedDeltaTime(), 1e-5f);
}

// The line is limited by the room at the aim point: where the room on the right shrinks to 1 m, a
// driver 3 m out is pulled in to 1 m as soon as its aim point reaches that stretch.
TEST_F(RaceDriver, TheOvertakingRoomAtTheAimPointLimitsTheLine) {
  std::vector<test::PathPoint> points;
  for (int i = 0; i < 30; ++i) points.push_back({{0, 50, 10.0f * i}, 30, 2, i < 2 ? 4.0f : 1.0f});
  RaceAIControl* d = Floating(0.5f, points);
  struct Case {
    float speed, offset;
  } cases[] = {
      {0, 3 - 0.2f * 3 * 0.02f},  // aim point 5 m ahead, where there are 4 m: it only drifts back
      {30, 1},                    // aim point 20 m ahead, where there is 1 m: cut at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Move(*d->Car(), {0, 0, c.speed});
    d->CurrentHorizontalOffset = 3;
    d->ForwardMove();
    EXPECT_NEAR(d->CurrentHorizontalOffset, c.offset, 1e-5f);
  }
}

// The driver drives an open path to its end, then stands on the hand brake for good.
TEST_F(RaceDriver, AnOpenPathEndsWithTheCarParked) {
  test::AddFloor(ctx);
  std::vector<test::PathPoint> points;
  for (int i = 0; i < 7; ++i) points.push_back({{0, 0, 10.0f * i}, 12, 0, 0});
  MakePath(points, false);
  auto* race = Config<Zavrin::RaceAIConfigAsset>("race");
  RaceAIControl* r = AddDriver<RaceAIControl>(
      {0, test::kTestVehicleRideHeight, 0}, 0, [race](RaceAIControl& d) { d.AIConfigAsset = race; }, false);
  ctx.Simulate(25);
  EXPECT_TRUE(r->Finished());
  EXPECT_TRUE(r->HandBrake());
  EXPECT_EQ(r->Acceleration(), 0);
  EXPECT_EQ(r->Horizontal(), 0);
  EXPECT_LT(r->Car()->CurrentSpeed(), 0.3f);
  EXPECT_GT(r->Owner().Position().z, 50) << "it got to the end";
  const Vector3 parked = r->Owner().Position();
  ctx.Simulate(3);
  EXPECT_LT((r->Owner().Position() - parked).Magnitude(), 0.1f) << "and never moves again";
}

}  // namespace
