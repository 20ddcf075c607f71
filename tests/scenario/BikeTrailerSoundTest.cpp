// The shipped motorbike and trailer heard on the free-roam map, headless audio: the bike's engine
// sings on the twin's loops, pitched up as it revs; the towed trailer's tyres roll
// on the road and fall silent once it stands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/CarSFX.h"
#include "effects/VehicleSFX.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/SceneObject.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/BikeController.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"
#include "vehicles/Wheel.h"

namespace {

using engine::Vector3;

// The runtime is handed the address of the fixture's own audio system, so SetUp and TearDown must
// pair up: what one adds the other takes out while both objects still exist.
class FreeRoamSound : public ::testing::Test {
 protected:
  void SetUp() override {
    // Added ahead of the load, so the audio system is already in place when the scene's objects
    // come up.
    ctx.runtime.AddSystem(&audio);
    ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
  }
  void TearDown() override { ctx.runtime.RemoveSystem(&audio); }

  // Declared first because ctx below refers into it; members are destroyed in reverse order, so it
  // also outlives audio.
  test::ShippedContent shipped;
  test::SceneTestContext& ctx = shipped.ctx;
  engine::AudioSystem audio{std::make_unique<engine::HeadlessAudioBackend>(64)};
};

TEST_F(FreeRoamSound, TheBikesEngineSingsOnTheTwinsLoopsAndRisesAsItRevs) {
  engine::SceneObject* o = ctx.Scene().Find("Motorbike");
  ASSERT_NE(o, nullptr);
  auto* bike = o->GetComponent<Zavrin::BikeController>();
  ASSERT_NE(bike, nullptr);
  // The cast gives null both for a missing sound and for one of another kind, so the next check
  // covers both.
  auto* sfx = dynamic_cast<Zavrin::CarSFX*>(bike->VehicleSFX());
  ASSERT_NE(sfx, nullptr) << "the bike's sound is a car's engine sound";
  auto* rider = o->AddComponent<test::ScriptedCarControl>();
  bike->SetCarControl(rider);
  bike->IsPlayerVehicle = true;
  bike->StartEngine();
  ctx.Simulate(1.5);
  ASSERT_TRUE(bike->EngineIsOn());
  ASSERT_EQ(sfx->EngineSources.size(), 3u) << "low, middle and high loops";
  for (const auto& source : sfx->EngineSources) {
    ASSERT_NE(source->clip.Get(), nullptr);
    EXPECT_NE(source->clip->Name().find("twin_"), std::string::npos) << source->clip->Name();
  }
  // Idle readings are the baseline: the checks below are ratios, so retuning the idle speed or
  // pitch does not break them.
  const float idlePitch = sfx->EngineSources[0]->pitch;
  const float idleRpm = bike->EngineRPM();
  rider->acceleration = 1;
  ctx.Simulate(1.5);
  // Stops the test if the engine did not rev, so that a pitch failure below can only mean the
  // sound did not follow.
  ASSERT_GT(bike->EngineRPM(), idleRpm * 2);
  EXPECT_GT(sfx->EngineSources[0]->pitch, idlePitch * 1.5f) << "pitched up with the revs";
  EXPECT_TRUE(sfx->EngineSources[0]->IsPlaying());
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(FreeRoamSound, TheTowedTrailersTyresRollOnTheRoadAndFallSilentAtRest) {
  engine::SceneObject* spot = ctx.Scene().Find("TrailerSpot/Parked Trailer");
  ASSERT_NE(spot, nullptr);
  auto* trailer = spot->GetComponent<Zavrin::TrailerController>();
  ASSERT_NE(trailer, nullptr);
  Zavrin::VehicleSFX* sfx = trailer->VehicleSFX();
  ASSERT_NE(sfx, nullptr) << "the trailer has its tyres, hits and scrapes";
  EXPECT_EQ(dynamic_cast<Zavrin::CarSFX*>(sfx), nullptr) << "and no engine";
  ASSERT_FALSE(sfx->GroundSounds.empty()) << "the surfaces' loops";

  // Coupled to the pickup put just ahead of it, towed along the road at a walk, then stopped.
  auto* car = ctx.Scene().Find("Pickup")->GetComponent<Zavrin::CarController>();
  auto* control = car->Owner().AddComponent<test::ScriptedCarControl>();
  car->SetCarControl(control);
  ctx.Simulate(0.5);
  const Vector3 head = trailer->TrailerConnectorPosition->Position();
  const float hitch = car->TrailerConnectorPosition->LocalPosition().z;
  // Puts the car's connector 0.3 m ahead of the trailer's: with the hitch at z = -2.5 the car's
  // origin goes 0.3 + 2.5 = 2.8 m ahead. This holds only with the rotation set next.
  car->RB()->SetPosition(head + spot->Forward() * (0.3f - hitch) + Vector3{0, 0.05f, 0});
  car->RB()->SetRotation(spot->Rotation());
  ctx.Simulate(0.5);
  ASSERT_TRUE(car->CanConnectTrailer());
  car->TryConnectDisconnectTrailer();
  ctx.Simulate(1);
  // The loop of the surface under the wheels, made when the wheels first met it.
  const Zavrin::Wheel* wheel = trailer->Wheels[0].Get();
  ASSERT_NE(wheel->CurrentGroundConfig(), nullptr);
  engine::AudioSource* tyres = nullptr;
  // One source is picked here and read three times: standing, rolling and stopped. With no entry
  // for this surface the pointer stays null and the test ends.
  for (auto& [type, sound] : sfx->WheelSounds)
    if (type == wheel->CurrentGroundConfig()->GroundType) tyres = sound.Source.Get();
  ASSERT_NE(tyres, nullptr);
  const float parked = tyres->volume;
  control->acceleration = 0.6f;
  ctx.Simulate(3);
  ASSERT_GT(trailer->CurrentSpeed(), 3);
  const float rolling = tyres->volume;
  control->acceleration = 0;
  control->brakeReverse = 1;
  // The pedal is also reverse, so it is let go once the car is nearly still, or the car would back
  // into the trailer. At 0.02 s a step, 300 steps allow 6 s.
  for (int i = 0; i < 300 && car->CurrentSpeed() > 0.1f; ++i) ctx.Step();
  control->brakeReverse = 0;
  control->handBrake = true;
  ctx.Simulate(2);
  EXPECT_LT(parked, 0.01f);
  EXPECT_GT(rolling, 0.05f) << "the tyres are heard rolling";
  EXPECT_LT(tyres->volume, 0.01f) << "and fade out at rest";
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
