// The trailer hitch: what the car's coupling trigger sees, the couple/uncouple command, the joint's
// slack reeled in, the support leg, braking with the car, uncoupling, the joint tearing, and what is
// left when one of the two goes away while coupled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/physics/SphereCollider.h"
#include "support/EventWatcher.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace {

using engine::Vector3;
using Zavrin::CarController;
using Zavrin::TrailerController;

// The car's connector mask is built from this layer and the coupling trigger is put on it. A
// trigger on another layer is ignored by the car's hook.
constexpr int kCouplingLayer = 13;
constexpr float kHitchHeight = 0.0f;  // both connectors at the bodies' own height
// The two leg positions differ only in height, by 0.3 m. At one unit a second the leg needs 0.3 s
// for the whole way, so the tests that wait 0.5 s or more expect it exactly at its end.
const Vector3 kLegDown{0, -0.3f, 2.0f};
const Vector3 kLegUp{0, 0, 2.0f};

// Each test calls Build, lets the scene run, then couples through the car's own trigger hook and
// command. Build overwrites the pointers below, so a test that builds twice first destroys what is
// left of the earlier pair.
class TrailerTest : public ::testing::Test {
 protected:
  // The car at the origin facing +z with its hitch 2.25 m behind its root; the trailer (the same
  // chassis) behind it with its connector 2.25 m ahead of its root and a coupling trigger there,
  // `gap` metres short of the hitch.
  void Build(float gap, bool floating, bool trailerConnector = true) {
    test::AddGameSettings(ctx);
    test::AddGroundDetection(ctx);
    if (!floating) test::AddFloor(ctx);
    // A floating pair hangs 50 m up with no floor, and gravity is switched off once both bodies
    // exist. Nothing then disturbs the gap before coupling, so the joint's first slack can be
    // compared to a tenth of a millimetre.
    const float y = floating ? 50.0f : test::kTestVehicleRideHeight;
    car = static_cast<CarController*>(test::CreateWheeledVehicle<CarController>(
                                          ctx, {0, y, 0}, engine::Quaternion::Identity(),
                                          [&](CarController& c) {
                                            c.Gearbox.GearsRatio = {3, 2};
                                            c.Gearbox.MainRatio = 4;
                                            c.Gearbox.ReversGearRatio = 3;
                                            // With the automatic gearbox off, the gear a test
                                            // picks with SetCurrentGear is not changed by the box.
                                            c.Gearbox.AutomaticGearBox = false;
                                            // A flat curve gives the same torque factor at any
                                            // engine speed, so the pull does not depend on the
                                            // revs.
                                            c.Engine.MotorTorqueFromRpmCurve =
                                                engine::AnimationCurve::Constant(0, 10, 1);
                                            c.StartEngineInAwake = true;
                                            c.TrailerConnectorMask = engine::LayerMask::Of(kCouplingLayer);
                                            engine::SceneObject* hitch = ctx.Create("hitch", &c.Owner());
                                            hitch->SetLocalPosition({0, kHitchHeight, -2.25f});
                                            c.TrailerConnectorPosition = hitch;
                                            control = c.Owner().AddComponent<test::ScriptedCarControl>();
                                            c.SetCarControl(control);
                                          })
                                          .vehicle);
    // The two connectors take up 2.25 + 2.25 = 4.5 m between the roots. With a gap of 0.5 the
    // trailer's root is at z = -5, its connector at -2.75 and the hitch at -2.25, which leaves 0.5
    // m.
    trailer = static_cast<TrailerController*>(
        test::CreateWheeledVehicle<TrailerController>(
            ctx, {0, y, -4.5f - gap}, engine::Quaternion::Identity(),
            [&](TrailerController& t) {
              engine::SceneObject* connector = ctx.Create("connector", &t.Owner());
              connector->SetLocalPosition({0, kHitchHeight, 2.25f});
              // Without this assignment the connector object still exists but the controller does
              // not know it. The trigger is made either way, so the car can still find such a
              // trailer.
              if (trailerConnector) t.TrailerConnectorPosition = connector;
              engine::SceneObject* trigger = ctx.Create("coupling", &t.Owner());
              trigger->SetLocalPosition({0, kHitchHeight, 2.25f});
              trigger->SetLayer(kCouplingLayer);
              coupling = trigger->AddComponent<engine::SphereCollider>();
              coupling->radius = 0.5f;
              coupling->isTrigger = true;
              engine::SceneObject* leg = ctx.Create("leg", &t.Owner());
              leg->SetLocalPosition(kLegDown);
              t.TrailerSupportObject = leg;
              t.ConnectedSupportPosition = kLegUp;
              t.DisconnectedSupportPosition = kLegDown;
            })
            .vehicle);
    if (floating) {
      car->RB()->useGravity = false;
      trailer->RB()->useGravity = false;
    }
  }

  // The car's hook told that its body touched the trailer's coupling trigger.
  void Touch() { car->OnTriggerEnter(*coupling); }
  // The touch has to come first, because the command does nothing without a trailer within reach.
  // The command is a toggle: calling this while already coupled would uncouple.
  void Couple() {
    Touch();
    car->TryConnectDisconnectTrailer();
  }
  engine::SceneObject& Leg() { return *trailer->TrailerSupportObject.Get(); }

  test::SceneTestContext ctx;
  CarController* car = nullptr;
  TrailerController* trailer = nullptr;
  test::ScriptedCarControl* control = nullptr;
  engine::SphereCollider* coupling = nullptr;
};

TEST_F(TrailerTest, TheSlackStartsAtTheGapShrinksByItsShareEachStepAndSnapsToZero) {
  struct Row {
    float connectSpeed;
    // This is 1 - connectSpeed x 0.02, not below zero: a speed of 2 keeps 0.96, 0.5 keeps 0.99,
    // and 100 would take twice the whole slack, so nothing is left.
    float shareKept;  // of the slack after a 0.02 s step
  } rows[] = {
      {2, 0.96f},     // the default: 4 % a step
      {0.5f, 0.99f},  // slower
      {100, 0.0f},    // a rate past one step's worth takes it all at once
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("ConnectSpeed " + std::to_string(r.connectSpeed));
    Build(0.5f, true);
    trailer->ConnectSpeed = r.connectSpeed;
    ctx.Step();
    Couple();
    engine::ConfigurableJoint* joint = trailer->ConfigurableJoint.Get();
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->linearLimit.limit, 0.5f, 1e-4f);
    EXPECT_TRUE(trailer->AfterJointCreate);
    std::vector<float> slack{joint->linearLimit.limit};
    // Multiplying by a share never reaches zero by itself: at 0.99 a step, 0.5 m would still be
    // about 0.0012 m after 600 steps. Only the snap ends the slower rows, and the limit on steps
    // turns a missing snap into a failure instead of an endless loop.
    for (int i = 0; i < 600 && slack.back() > 0; ++i) {
      ctx.Step();
      ASSERT_NE(trailer->ConfigurableJoint.Get(), nullptr);
      slack.push_back(joint->linearLimit.limit);
    }
    ASSERT_EQ(slack.back(), 0.0f);
    // The last value is left out because the snap to zero breaks the ratio. At the default speed
    // the series starts 0.5, 0.48, 0.4608.
    for (size_t i = 1; i + 1 < slack.size(); ++i) EXPECT_NEAR(slack[i], slack[i - 1] * r.shareKept, 1e-6f);
    // The last value above zero was already below the snap, and the one before it was not.
    if (slack.size() > 2) {
      // The fastest row records just 0.5 and 0, too few values for this check. In the others the
      // snap comes one step after the slack has fallen below the threshold, not in the same step.
      EXPECT_LT(slack[slack.size() - 2], TrailerController::kSnapSlack);
      EXPECT_GE(slack[slack.size() - 3], TrailerController::kSnapSlack);
    }
    // Both go at once, since the next row builds a new pair in the same places and reuses the
    // pointers.
    ctx.runtime.DestroyImmediate(&car->Owner());
    ctx.runtime.DestroyImmediate(&trailer->Owner());
    ctx.log.Clear();
  }
}

TEST_F(TrailerTest, CouplingHoldsTheTrailerUntilTheConnectorsMeetAndRetractsTheLeg) {
  Build(0.3f, false);
  ctx.Simulate(1);
  // Watching starts just before the coupling, so the count covers this one command.
  test::EventWatcher<> connected(car->OnConnectTrailer);
  Couple();
  EXPECT_EQ(connected.Count(), 1u);
  EXPECT_EQ(car->ConnectedTrailer().Get(), trailer);
  EXPECT_EQ(trailer->ConnectedToCar.Get(), car);
  // Counts the steps during which the trailer is still held. More than one shows that the hold
  // lasts while the slack is drawn in; 200 steps, or 4 s, is the most it may take.
  int held = 0;
  for (int i = 0; i < 200 && trailer->AfterJointCreate; ++i) {
    ctx.Step();
    ++held;
  }
  EXPECT_FALSE(trailer->AfterJointCreate) << "the connectors never met";
  EXPECT_GT(held, 1);
  const Vector3 hitch = car->TrailerConnectorPosition->Position();
  EXPECT_LT(Vector3::Distance(hitch, trailer->TrailerConnectorPosition->Position()), 0.05f);
  // The leg rises 0.3 m at one unit a second.
  ctx.Simulate(0.1);
  EXPECT_GT(Leg().LocalPosition().y, kLegDown.y);
  ctx.Simulate(0.5);
  // By now 0.6 s have passed since the connectors met, twice what the leg needs, so this also
  // shows that it stops at its upper position instead of rising past it.
  EXPECT_NEAR(Leg().LocalPosition().y, kLegUp.y, 1e-5f);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(TrailerTest, TrailerWheelsFollowTheCarsBrakeAndGear) {
  Build(0.1f, false);
  ctx.Simulate(0.5);
  Couple();
  ctx.Simulate(2);  // coupled, slack all taken in
  // The expected wheel values below belong to a coupling fully drawn in. Two seconds are 100
  // steps, which bring 0.1 m down to about 0.0017 m even before the snap.
  ASSERT_EQ(trailer->ConfigurableJoint->linearLimit.limit, 0.0f);
  struct Row {
    const char* what;
    int gear;
    float brake;  // the car's pedal
    // The rolling torque depends on the gear alone: it stays on while braking at 60 % and is zero
    // in neutral.
    float motor;  // expected on each trailer wheel's collider
    float brakeShare;
  } rows[] = {
      {"braking at 60 % in gear", 1, 0.6f, TrailerController::kRollingTorque, 0.6f},
      {"rolling in gear", 1, 0, TrailerController::kRollingTorque, 0},
      {"braking in neutral", 0, 0.3f, 0, 0.3f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    car->SetCurrentGear(r.gear);
    control->brakeReverse = r.brake;
    // The pedal reaches the trailer's wheels by way of the car, so a few steps run before they are
    // read.
    ctx.Step(3);
    for (const auto& w : trailer->Wheels) {
      // CurrentBrakeTorque is the requested torque, which a wheel takes over at once, while its
      // collider builds up to it over many steps. That is why an exact share can be expected after
      // three steps.
      EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, r.brakeShare * w->MaxBrakeTorque);
      EXPECT_FLOAT_EQ(w->WheelCollider()->motorTorque, r.motor);
    }
  }
  // Parked again: every wheel fully braked, no torque.
  car->TryConnectDisconnectTrailer();
  ctx.Step(2);
  for (const auto& w : trailer->Wheels) {
    // The pedal is still at 0.3 from the last row, so full braking here can only come from the
    // trailer being parked.
    EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, w->MaxBrakeTorque);
    EXPECT_FLOAT_EQ(w->WheelCollider()->motorTorque, 0);
  }
}

TEST_F(TrailerTest, UncouplingRaisesTheEventRemovesTheJointNextStepAndLowersTheLeg) {
  Build(0.1f, false);
  ctx.Simulate(0.5);
  Couple();
  ctx.Simulate(1.5);
  ASSERT_NEAR(Leg().LocalPosition().y, kLegUp.y, 1e-5f);
  // The same event reports coupling and uncoupling. The watcher is made after the coupling, so the
  // single call counted below is the uncoupling.
  test::EventWatcher<> connected(car->OnConnectTrailer);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(connected.Count(), 1u);
  // Both sides drop their link within the command itself, while the joint outlives it until a step
  // runs.
  EXPECT_EQ(car->ConnectedTrailer().Get(), nullptr);
  EXPECT_EQ(trailer->ConnectedToCar.Get(), nullptr);
  EXPECT_NE(trailer->ConfigurableJoint.Get(), nullptr) << "the joint goes in the next step, not at once";
  ctx.Step(2);
  EXPECT_EQ(trailer->ConfigurableJoint.Get(), nullptr);
  // Checks the object as well as the controller's reference, since a forgotten reference alone
  // would leave the bodies tied together.
  EXPECT_EQ(trailer->Owner().GetComponent<engine::ConfigurableJoint>(), nullptr);
  ctx.Simulate(0.5);
  EXPECT_NEAR(Leg().LocalPosition().y, kLegDown.y, 1e-5f);
  // Still beside the trigger: the same command couples again.
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(car->ConnectedTrailer().Get(), trailer);
  EXPECT_EQ(connected.Count(), 2u);
}

TEST_F(TrailerTest, TheCouplingTriggerSetsWhatIsWithinReachAndLeavingItWhileCoupledChangesNothing) {
  Build(1.5f, false);  // out of reach: only the hook calls below touch
  ctx.Step();
  // A trigger on another layer is not a coupling.
  coupling->Owner().SetLayer(0);
  Touch();
  EXPECT_FALSE(car->CanConnectTrailer());
  coupling->Owner().SetLayer(kCouplingLayer);
  Touch();
  EXPECT_TRUE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer().Get(), trailer);
  // While nothing is coupled, leaving the trigger clears both the reach and the nearest trailer.
  // The same call further down, made while coupled, must leave both as they are.
  car->OnTriggerExit(*coupling);
  EXPECT_FALSE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer().Get(), nullptr);
  car->TryConnectDisconnectTrailer();  // nothing within reach: nothing happens
  EXPECT_EQ(car->ConnectedTrailer().Get(), nullptr);

  Couple();
  car->OnTriggerExit(*coupling);
  EXPECT_TRUE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer().Get(), trailer);
  EXPECT_EQ(car->ConnectedTrailer().Get(), trailer);

  // A coupling trigger on a body that is no trailer: within reach, but nothing to couple.
  car->TryConnectDisconnectTrailer();
  // The trailer has just been uncoupled by the toggle. Were it still coupled, the last command of
  // this test would release it and raise the event.
  engine::SceneObject* post = ctx.Create("post");
  post->SetPosition({5, 1, 0});
  post->AddComponent<engine::RigidBody>()->isKinematic = true;
  engine::SceneObject* fake = ctx.Create("fake coupling", post);
  fake->SetLayer(kCouplingLayer);
  auto* fakeTrigger = fake->AddComponent<engine::SphereCollider>();
  fakeTrigger->isTrigger = true;
  ctx.Step();
  car->OnTriggerEnter(*fakeTrigger);
  EXPECT_TRUE(car->CanConnectTrailer());
  // Reach and nearest trailer are answered separately: the layer alone makes something
  // connectable, but only a body with a trailer controller is kept as the trailer.
  EXPECT_EQ(car->NearestTrailer().Get(), nullptr);
  test::EventWatcher<> connected(car->OnConnectTrailer);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(connected.Count(), 0u);
}

TEST_F(TrailerTest, BackingIntoTheTriggerBringsTheTrailerWithinReach) {
  Build(1.5f, false);
  ctx.Simulate(0.5);
  EXPECT_FALSE(car->CanConnectTrailer());
  // Pushed back slowly until the car's body reaches the trigger.
  for (int i = 0; i < 200 && !car->CanConnectTrailer(); ++i) {
    // The velocity is set again before each step so that the tyres cannot slow the car down. At 1
    // m/s the 200 steps allow up to 4 m, well over the 1.5 m gap.
    car->RB()->SetVelocity({0, 0, -1});
    ctx.Step();
  }
  EXPECT_TRUE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer().Get(), trailer);
}

TEST_F(TrailerTest, ATornCouplingUncouplesOnTheNextStep) {
  Build(0.1f, false);
  ctx.Simulate(0.5);
  // The limits are set before coupling because the joint gets them when it is made. Two different
  // numbers would show if force and torque were swapped.
  trailer->JointConfig.BrakeForce = 123456;
  trailer->JointConfig.BreakTorque = 654321;
  Couple();
  ctx.Simulate(1.5);
  ASSERT_NE(trailer->ConfigurableJoint.Get(), nullptr);
  EXPECT_EQ(trailer->ConfigurableJoint->breakForce, 123456);
  EXPECT_EQ(trailer->ConfigurableJoint->breakTorque, 654321);
  // Far less than pulling a 1,200 kg trailer away at full throttle takes.
  trailer->ConfigurableJoint->breakForce = 2000;
  test::EventWatcher<> connected(car->OnConnectTrailer);
  car->SetCurrentGear(1);
  control->acceleration = 1;
  // Ends as soon as the car has let go, or after 300 steps, which is 6 s of full throttle.
  for (int i = 0; i < 300 && car->ConnectedTrailer().Get(); ++i) ctx.Step();
  EXPECT_EQ(car->ConnectedTrailer().Get(), nullptr);
  EXPECT_EQ(trailer->ConnectedToCar.Get(), nullptr);
  EXPECT_EQ(connected.Count(), 1u);
  EXPECT_TRUE(ctx.log.Contains("the coupling broke"));
  ctx.Simulate(0.5);
  EXPECT_NEAR(Leg().LocalPosition().y, kLegDown.y, 1e-5f);
}

TEST_F(TrailerTest, WhatGoesAwayWhileCoupledLeavesNothingTiedToIt) {
  {
    SCOPED_TRACE("the trailer destroyed");
    Build(0.1f, false);
    ctx.Simulate(0.5);
    Couple();
    ctx.Simulate(0.5);
    {
      // The inner block ends the watcher before the car, whose event it listens to, is destroyed
      // further down.
      test::EventWatcher<> connected(car->OnConnectTrailer);
      ctx.runtime.Destroy(&trailer->Owner());
      ctx.Simulate(0.5);
      EXPECT_TRUE(ctx.log.Contains("[car] the coupled trailer is gone: towing nothing"));
      EXPECT_EQ(connected.Count(), 1u);
    }
    // Stricter than a null Get(): the stored id itself must be empty, so the car does not keep a
    // reference to an object that has gone.
    EXPECT_TRUE(car->ConnectedTrailer().Id().IsNone());
    EXPECT_FALSE(car->CanConnectTrailer());
    ctx.runtime.DestroyImmediate(&car->Owner());
    ctx.log.Clear();
  }
  {
    SCOPED_TRACE("the car destroyed");
    Build(0.1f, false);
    ctx.Simulate(0.5);
    Couple();
    // One second is enough for the leg to be up, so finding it down afterwards shows that the
    // trailer lowered it on losing the car.
    ctx.Simulate(1);
    ctx.runtime.Destroy(&car->Owner());
    ctx.Simulate(0.5);
    EXPECT_TRUE(ctx.log.Contains("the towing car is gone: the trailer is parked"));
    EXPECT_EQ(trailer->Owner().GetComponent<engine::ConfigurableJoint>(), nullptr);
    EXPECT_NEAR(Leg().LocalPosition().y, kLegDown.y, 1e-5f);
    for (const auto& w : trailer->Wheels) EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, w->MaxBrakeTorque);
  }
}

TEST_F(TrailerTest, ATrailerWithoutAConnectorIsNamedAndNeverStaysCoupled) {
  Build(0.1f, false, false);
  // The missing connector is reported while the trailer is being set up, before anything tries to
  // couple.
  EXPECT_TRUE(ctx.log.Contains("[car] trailer without TrailerConnectorPosition"));
  ctx.Simulate(0.5);
  Couple();
  // The links are checked only after two steps: what matters is that no coupling or joint remains,
  // not what the command does in the moment it is given.
  ctx.Step(2);
  EXPECT_EQ(car->ConnectedTrailer().Get(), nullptr);
  EXPECT_EQ(trailer->ConnectedToCar.Get(), nullptr);
  EXPECT_EQ(trailer->Owner().GetComponent<engine::ConfigurableJoint>(), nullptr);
}

}  // namespace
