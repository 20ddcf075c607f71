// The free-roam trailer's lamps, with the shipped pickup and trailer: coupled, they follow the car's
// brake, indicator, reversing and headlight commands; uncoupled they go dark and stay dark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/CarLighting.h"
#include "effects/LightObject.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelVehicles.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace {

using engine::Vector3;
using Zavrin::CarLightType;
using Zavrin::LightObject;

class FreeRoamTrailerLamps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
    engine::SceneObject* spot = ctx.Scene().Find("TrailerSpot/Parked Trailer");
    ASSERT_NE(spot, nullptr);
    trailer = spot->GetComponent<Zavrin::TrailerController>();
    engine::SceneObject* o = ctx.Scene().Find("Pickup");
    ASSERT_NE(o, nullptr);
    car = o->GetComponent<Zavrin::CarController>();
    ASSERT_NE(trailer, nullptr);
    ASSERT_NE(car, nullptr);
    carLamps = o->GetComponent<Zavrin::CarLighting>();
    trailerLamps = spot->GetComponent<Zavrin::CarLighting>();
    ASSERT_NE(carLamps, nullptr);
    ASSERT_NE(trailerLamps, nullptr) << "the trailer carries its own lighting";
    control = o->AddComponent<test::ScriptedCarControl>();
    car->SetCarControl(control);
    ctx.Simulate(0.5);

    // The pickup straight ahead of the trailer, its tow ball 0.3 m from the coupling head.
    const Vector3 head = trailer->TrailerConnectorPosition->Position();
    const float hitch = car->TrailerConnectorPosition->LocalPosition().z;
    car->RB()->SetPosition(head + spot->Forward() * (0.3f - hitch) + Vector3{0, 0.05f, 0});
    car->RB()->SetRotation(spot->Rotation());
    ctx.Simulate(0.5);
    ASSERT_TRUE(car->CanConnectTrailer());
    car->TryConnectDisconnectTrailer();
    ASSERT_EQ(trailer->ConnectedToCar.Get(), car);
    ctx.Simulate(1);  // the slack reeled in
  }

  std::vector<LightObject*> Lamps(CarLightType type) const {
    std::vector<LightObject*> all, out;
    trailer->Owner().GetComponentsInChildren(all);
    for (LightObject* l : all)
      if (l->CarLightType == type) out.push_back(l);
    return out;
  }
  int LitCount(CarLightType type) const {
    int n = 0;
    for (const LightObject* l : Lamps(type)) n += l->LightIsOn() ? 1 : 0;
    return n;
  }
  int LitCount() const {
    int n = 0;
    for (CarLightType t : {CarLightType::Main, CarLightType::Brake, CarLightType::TurnLeft,
                           CarLightType::TurnRight, CarLightType::Reverse})
      n += LitCount(t);
    return n;
  }
  // Rolling forwards at a walk, then the brake pedal held.
  void RollAndBrake() {
    control->brakeReverse = 0;
    control->acceleration = 0.4f;
    for (int i = 0; i < 300 && car->CurrentSpeed() < 2; ++i) ctx.Step();
    ASSERT_GT(car->CurrentSpeed(), 2);
    control->acceleration = 0;
    control->brakeReverse = 1;
    ctx.Step(3);
    ASSERT_GT(car->CurrentBrake(), 0);
  }

  test::ShippedContent shipped;
  test::SceneTestContext& ctx = shipped.ctx;
  Zavrin::TrailerController* trailer = nullptr;
  Zavrin::CarController* car = nullptr;
  Zavrin::CarLighting* carLamps = nullptr;
  Zavrin::CarLighting* trailerLamps = nullptr;
  test::ScriptedCarControl* control = nullptr;
};

TEST_F(FreeRoamTrailerLamps, TheTrailersLampsAreWiredByKind) {
  // Per side a tail, brake, indicator and reversing lamp at the back and a marker at the front.
  EXPECT_EQ(Lamps(CarLightType::Main).size(), 4u);
  EXPECT_EQ(Lamps(CarLightType::Brake).size(), 2u);
  EXPECT_EQ(Lamps(CarLightType::TurnLeft).size(), 1u);
  EXPECT_EQ(Lamps(CarLightType::TurnRight).size(), 1u);
  EXPECT_EQ(Lamps(CarLightType::Reverse).size(), 2u);
  EXPECT_EQ(trailerLamps->MainLights.size(), 4u);
  EXPECT_EQ(trailerLamps->BrakeLights.size(), 2u);
  EXPECT_EQ(carLamps->AdditionalLighting(), trailerLamps);
  EXPECT_EQ(LitCount(), 0);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

// Undriven, the towed trailer's wheels take the few sub-steps a car's take at speed; the car's own
// driven wheels keep their many at a walk.
TEST_F(FreeRoamTrailerLamps, TheTowedTrailersWheelsTakeFewerSubsteps) {
  control->acceleration = 0.6f;
  ctx.Simulate(2);
  ASSERT_GT(car->CurrentSpeed(), 1);
  ASSERT_LT(car->CurrentSpeed(), 20);
  engine::WheelVehicles& wheels = engine::PhysicsWorld::For(ctx.Scene())->Wheels();
  EXPECT_EQ(wheels.LastSubsteps(*trailer->RB()), 20);
  EXPECT_EQ(wheels.LastSubsteps(*car->RB()), 100);
}

TEST_F(FreeRoamTrailerLamps, CoupledTheyFollowTheCarAndUncoupledTheyGoDark) {
  RollAndBrake();
  ctx.Step();
  EXPECT_EQ(LitCount(CarLightType::Brake), 2) << "the trailer brakes light with the car's";
  control->brakeReverse = 0;
  ctx.Step(3);
  EXPECT_EQ(LitCount(CarLightType::Brake), 0);

  carLamps->SwitchMainLights();
  EXPECT_EQ(LitCount(CarLightType::Main), 4) << "tail and marker lamps with the headlights";

  // The left indicator: lit in the first half of each second, dark in the second; the right stays dark.
  carLamps->TurnsEnable(Zavrin::TurnsStates::Left);
  int litFrames = 0, frames = 0;
  for (int i = 0; i < 100; ++i, ++frames) {
    ctx.Step();
    litFrames += LitCount(CarLightType::TurnLeft);
    EXPECT_EQ(LitCount(CarLightType::TurnRight), 0);
  }
  EXPECT_NEAR(litFrames, frames / 2, 3) << "blinking at the car's rate";
  EXPECT_EQ(trailerLamps->CurrentTurnsState(), Zavrin::TurnsStates::Left);

  // Uncoupled while indicating with the headlights on and the brake held: all dark at once.
  RollAndBrake();
  ctx.Step();
  ASSERT_EQ(LitCount(CarLightType::Brake), 2);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(trailer->ConnectedToCar.Get(), nullptr);
  EXPECT_EQ(carLamps->AdditionalLighting(), nullptr);
  EXPECT_EQ(LitCount(), 0);
  EXPECT_EQ(trailerLamps->CurrentTurnsState(), Zavrin::TurnsStates::Off);

  // And they stay dark whatever the car does next; the car's own lamps carry on.
  control->brakeReverse = 0;
  ctx.Step(3);
  RollAndBrake();
  ctx.Step();
  EXPECT_TRUE(carLamps->InBrake());
  EXPECT_EQ(carLamps->CurrentTurnsState(), Zavrin::TurnsStates::Left);
  for (int i = 0; i < 60; ++i) {
    ctx.Step();
    EXPECT_EQ(LitCount(), 0) << "frame " << i;
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
