// The drift driver on small fixtures: the hand-brake entry into a sharp bend, slowing behind a car
// seen by its look-ahead ray, and where that ray starts at a standstill.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/DriftAIControl.h"
#include "support/DriverFixture.h"

namespace {

using engine::Vector3;
using Zavrin::DriftAIControl;

class DriftDriver : public test::DriverWorld {
 protected:
  // A drift driver floating at the start of a straight path that leaves at `pathHeading` degrees to
  // the right of its nose; MinSpeed 6, MaxSpeed 36, LookAngleSppedFactor 30.
  DriftAIControl* Floating(float pathHeading) {
    StraightPath({0, 50, 0}, pathHeading, 30, 10, 50);
    auto* config = Config<Zavrin::DriftAIConfigAsset>("drift");
    config->AIConfig.MaxSpeed = 36;
    DriftAIControl* driver = AddDriver<DriftAIControl>(
        {0, 50, 0}, 0, [config](DriftAIControl& d) { d.AIConfigAsset = config; }, true);
    ctx.Step();
    return driver;
  }
};

// A bend whose aim point lies 40° off the nose: the target speed is 6 + |1 - 40/30| × 30 = 16 m/s.
TEST_F(DriftDriver, AHandBrakeThrowsTheCarIntoASharpBendInsteadOfBraking) {
  DriftAIControl* d = Floating(40);
  struct Case {
    const char* what;
    float slide;  // degrees the velocity points right of the nose
    float speed;
    bool handBrake;
    float brake;
  } cases[] = {
      {"20 % too fast, not sliding", 0, 20, true, 0},
      {"5 % too fast: just lifts off", 0, 16 / 0.95f, false, 0},
      {"already sliding right at 20°: brakes", 20, 20, false, 0.2f},
      {"sliding left counts as not sliding right", -20, 20, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Move(*d->Car(), Heading(c.slide, c.speed));
    ASSERT_NEAR(d->Car()->VelocityAngle(), c.slide, 0.01f);
    d->ForwardMove();
    EXPECT_NEAR(d->LookAngle(d->TargetPointResult), 40, 0.01f);
    EXPECT_EQ(d->HandBrake(), c.handBrake);
    EXPECT_EQ(d->Acceleration(), 0);
    EXPECT_NEAR(d->BrakeReverse(), c.brake, 1e-4f);
  }
}

TEST_F(DriftDriver, SlowsToTheSpeedOfACarCloseAhead) {
  DriftAIControl* d = Floating(0);
  d->BaseAIConfig.MaxSpeed = 30;
  test::WheeledVehicle ahead = test::CreateWheeledVehicle(ctx, {0, 50, 40});
  ahead.body->useGravity = false;
  ahead.body->SetVelocity({0, 0, 10});
  // 7.5 m behind a car at 10 m/s with its own target 30: half way, 20 m/s; at 25 m/s that is a
  // fifth of the brake.
  Move(*d->Car(), {0, 0, 25});
  d->AheadRB = ahead.body;
  d->DistanceToAheadRB = 7.5f;
  d->ForwardMove();
  EXPECT_FALSE(d->HandBrake());
  EXPECT_NEAR(d->BrakeReverse(), 0.2f, 1e-4f);
  // Nobody ahead: 30 m/s, a fifth of the throttle.
  d->AheadRB = nullptr;
  d->ForwardMove();
  EXPECT_NEAR(d->Acceleration(), 0.2f, 1e-4f);
}

// At a standstill the probe uses a zero velocity: the ray runs along half the forward axis and
// starts StartPointDistance × 0.5 in front of the centre.
TEST_F(DriftDriver, AtAStandstillTheProbeStartsHalfItsDistanceAhead) {
  DriftAIControl* d = Floating(0);
  EXPECT_FLOAT_EQ(d->StartPointDistance, d->Car()->Size() / 2 + 0.5f);
  test::WheeledVehicle ahead = test::CreateWheeledVehicle(ctx, {0, 50, 10});
  ahead.body->useGravity = false;
  ctx.Step();
  const float rear = 10 + ahead.vehicle->Bounds().center.z - ahead.vehicle->Bounds().extents.z;
  Move(*d->Car(), Vector3::Zero());
  d->LastMainHitTime = -1;
  d->UpdateMainHit();
  ASSERT_EQ(d->AheadRB.Get(), ahead.body);
  EXPECT_NEAR(d->DistanceToAheadRB, rear - d->StartPointDistance * 0.5f, 0.02f);
  EXPECT_NEAR(d->MainHit.point.y, 50 + d->HitPointHeight(), 0.02f);
}

}  // namespace
